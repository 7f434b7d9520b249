// The parameters of one job from the control cards, and the two group
// tables of card 06. The control-card reader sets the defaults after a
// job's title lines, stores what the cards give and completes the group
// tables at its end; everything else only reads them.
//
// Units: lengths and coordinates in 0.1 mm, a-priori accuracies in mm or
// cc as the cards give them. Flags are integers, -1 on and 0 off.
#pragma once

#include <array>
#include <unordered_map>
#include <vector>

#include "runtime/text.h"

namespace zelo {

// A value of a group table that no card gave while the cards are read;
// any value below kNotGivenBound counts as not given.
inline constexpr float kNotGiven = -1.0e35f;
inline constexpr float kNotGivenBound = -1.0e34f;
inline bool isNotGiven(float v) { return v < kNotGivenBound; }
// A scale value of 1e38 or more counts as not given (to be estimated).
inline constexpr float kScaleNotGiven = 1.0e38f;

inline constexpr int kFlagOn = -1;
inline constexpr int kFlagOff = 0;

// The default ellipsoid (Bessel), a in 0.1 mm.
inline constexpr double kDefaultEllipsoidA = 63773971550.0;
inline constexpr double kDefaultEllipsoidE2 = 0.006674372231;

struct ControlParameters {
    // Card 01 "KOORD": given coordinates as observations.
    int KoordSwitch = 0;            // 1 positions, 2 heights, 3 both
    float KoordSigmaPos = 30.0f;    // mm
    float KoordSigmaHeight = 30.0f; // mm
    float GpsSigmaPos = 5.0f;       // mm
    float GpsSigmaHeight = 10.0f;   // mm
    Text<4> KoordEpoch1, KoordEpoch2;
    // Card 01 "KAT": the default point class tens x 10 + units.
    int DefaultClassUnits = 0;
    int DefaultClassTens = 0;
    // Card 01, other key ("RUNDUNG").
    int RoundingDigits = 4;         // decimals of the coordinates, 0 to 4
    float CenteringDefault = 3.0f;  // mm

    // Cards 02 to 05: iteration limits and stop criteria (tenths of the
    // card value; -1 until set, completed at the end of the cards).
    int IterLimitPlan = 1;
    int IterLimitHeight = 1;
    int StopLimitPlan = -1;
    int StopLimitHeight = -1;

    // Card 07: accuracies of direction and azimuth groups that give none.
    float SigmaDirectionDefault = 7.0f;  // cc
    float SigmaAzimuthDefault = 2.0f;    // cc
    // Card 08: distance groups that give none; the distance reduction.
    float DistADefault = 5.0f;
    int DistReductionMode = 0;
    float DistBDefault = 5.0f;
    Text<8> DistNameDefault{"EDM"};
    float DistCDefault = 0.0f;

    // Cards 09 to 13: altimetric a-priori values.
    float SigmaHeightDist1 = 14.0f;
    float SigmaHeightDist2 = 28.0f;
    float SigmaHeightAngle = 10.0f;
    float SigmaInstrHeight = 3.2f;
    float SigmaSignalHeight = 10.0f;
    float RefractionCoeff = 0.13f;
    float SigmaRefraction = 0.06f;
    float ReciprocalFactor = 1.732f;
    float ReciprocalLimit = 0.0f;
    int ReciprocalMode = 2;

    // Card 14 "PLOT": the network-graphics file.
    int GraphicsSwitch = 0;  // 1 positions, 2 heights, 3 both
    float PlotScale = 0.0f;
    float PlotAngle = 0.0f;
    float PlotParam1 = 0.0f, PlotParam2 = 0.0f, PlotParam3 = 0.0f, PlotParam4 = 0.0f;
    // Card 14, other key ("KOO.VERZ").
    int ResultFileSwitch = 0;
    int KooListMode = 0;
    int KooListOption = 0;
    Text<8> KooListText;  // kept from job to job
    int KooListNumber1 = 0;
    int KooListNumber2 = 0;

    // Card 15 "MATRIZEN" and card 16 "PRAEANA.".
    int MatrixOption = -1;
    int MatrixDumpSwitch = -1;
    int PreAnalysisSwitch = -1;  // 1 positions, 2 heights, 3 both

    // Card 17 "ELLIPSOI": the coordinate system.
    int Ellipsoidal = kFlagOff;  // on: geographic coordinates ("$$EL")
    double EllipsoidA = kDefaultEllipsoidA;    // 0.1 mm
    double EllipsoidE2 = kDefaultEllipsoidE2;  // first eccentricity squared
    Text<10> CoordSystem{"CH"};  // "QQ" ends the job loop
    // Card 17 "ROBUST".
    float RobustConstPlan = 2.5f;
    float RobustConstHeight = 2.5f;
    int RobustPlanMode = 2;  // 1 after a limit of 0 or less
    int RobustPlanOn = kFlagOn;
    int RobustHeightOn = kFlagOn;
    // Card 17, other key ("PROGVERS"); the lines per page of the same card
    // live in RunState.
    int ProgVersion = 4;
    int DeflectionMode = 0;
    int ListingLanguage = 0;  // kept from job to job

    // Card 18 "FIAB" and other keys ("I.ZUVERL").
    int ReliabilityMode = 2;  // 0 to 2
    float ReliabilityValue = 0.0f;
    float ReliabilityBoundPlan = 25.0f;
    float ReliabilityBoundHeight = 25.0f;
    float WLimitPlan = 3.5f;
    float WLimitHeight = 3.5f;
    float SignificancePlan = 5.0f;    // percent
    float SignificanceHeight = 5.0f;  // percent
    double LimitValue18 = 20.0;
    // Limit minus the normal quantile of the significance level.
    float Delta0Plan = 4.14f;
    float Delta0Height = 4.14f;

    // Size factor of the graphics, derived from a complete card 14 "PLOT";
    // kept from job to job.
    float PlotSizeFactor = 1.0f;

    // Set by the measurement reader: the height unknowns (list B with the
    // connection points whose heights enter as observations), the unknowns
    // of the height-session parameters DeltaH, RotXH, RotYH, EchH, and the
    // number of height sessions.
    int HeightUnknownCount = 0;
    int HeightShiftCount = 0;
    int HeightRotXCount = 0;
    int HeightRotYCount = 0;
    int HeightScaleCount = 0;
    int HeightSessionCount = 0;

    // The defaults of a job; KooListText, ListingLanguage and
    // PlotSizeFactor keep their values.
    void setJobDefaults();
    // Everything as at the start of the run.
    void reset() { *this = ControlParameters{}; }
};
ControlParameters& controlParameters();

// The instrument groups of the card-06 "GPS" rows with their eight
// systematic-parameter specifications, in card order; rows 1..count.
struct ParameterGroupTable {
    std::vector<Text<8>> groupCode;                 // 7 characters and a blank
    std::vector<std::array<Text<4>, 7>> specifications;  // kinds 1 to 7
    std::vector<Text<1>> specification8;            // kind 8
    int GpsGroupCount = 0;

    explicit ParameterGroupTable(int capacity = 0) { clear(capacity); }
    // Every row blank, no row in use.
    void clear(int capacity);
    int capacity() const { return capacity_; }
    // Appends a row with the group code (the specifications blank); the
    // new row, or 0 when the table is full.
    int appendRow(const Text<8>& code);
    // The first row whose group code equals code; 0 when none.
    int findGroup(const Text<8>& code) const;

private:
    int capacity_ = 0;
    std::unordered_map<Text<8>, int, TextHash, TextEqual> firstRow_;
};

// A-priori accuracies of the observation groups, rows 1..MaxGroups indexed
// by group number; a one-character designator stands for the group whose
// number is its character code.
struct AccuracyGroupTable {
    std::vector<int> DistGroupNo, DirGroupNo, AziGroupNo;  // the row number
    std::vector<Text<8>> DistName;  // instrument name of a distance group
    std::vector<float> DistA, DistB, DistC;  // mm, mm/km, mm/km^2
    std::vector<int> DistAddId;     // addition-constant designator, 0 none
    std::vector<int> DistScaleId;   // scale designator, 0 none
    std::vector<float> SigmaDirection;  // cc
    std::vector<float> SigmaAzimuth;    // cc
    std::vector<int> AziLink;       // azimuth-orientation designator, 0 none
    // Per designator: the given scale (ppm; kScaleNotGiven or more: to be
    // estimated) and addition constant (mm; 0: to be estimated).
    std::vector<float> ScaleValue;
    std::vector<float> AdditionValue;
    // Observations of each group stored with an accuracy of their own,
    // counted by the readers.
    std::vector<int> DirectionCount, AzimuthCount, DistanceCount;

    explicit AccuracyGroupTable(int capacity = 0) { setJobDefaults(capacity); }
    int capacity() const { return capacity_; }
    // The defaults of a job: built-in distance groups 1 to 3 ("MESSBAND",
    // "2M-BASIS", "EDM"), every other value not given or 0, the counts 0.
    void setJobDefaults(int capacity);
    // The end of the control cards: values not given from the card-07 and
    // card-08 defaults.
    void complete(const ControlParameters& cp);
    // The three observation counts of every group to 0.
    void clearCounts();

private:
    int capacity_ = 0;
};

}  // namespace zelo
