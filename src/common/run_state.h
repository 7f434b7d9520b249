// Run-wide state: the capacity limits, the counters of the current job and
// the names of the run's files. Each block is one object for the whole run.
#pragma once

#include "runtime/text.h"

namespace zelo {

// Thirteen capacities, set once by the main routine before anything else.
struct CapacityLimits {
    int MaxNewPoints = 0;         // points of list A and the per-new-point results
    int MaxListB = 0;             // entries of point list B
    int MaxUnknowns = 0;          // unknowns of one adjustment
    long long NormalMatrixLength = 0;  // packed normal-matrix elements: (u+1)(u+2)/2
    int MaxObservations = 0;      // observation rows
    int MaxEquationEntries = 0;   // observation-equation entries (8 per row)
    int MaxStations = 0;          // station sets
    int StationRangeLength = 0;   // station range table R(0)..R(MaxStations)
    int MaxPoints = 0;            // rows of the point table
    int MaxGroups = 0;            // parameter and accuracy groups
    int MaxParamNumber = 0;       // systematic-parameter numbers per kind
    int MaxLTypeRows = 0;         // GPS-session components of one station set
    int MaxEpochs = 0;            // epochs

    // The values every run uses.
    void set();
    void reset() { *this = CapacityLimits{}; }
};
CapacityLimits& capacityLimits();

// The values a caller sets before it raises a numbered message. The context
// number is the current card number of RunState.
struct MessageContext {
    Text<14> cardPointKey;
    Text<70> cardLine;
    Text<2> recordCode;
    Text<14> recordPointKey;
    Text<104> fileContext;
    Text<128> preparedText;
};

// Counters and switches of the current job, shared by all subsystems.
struct RunState {
    // 10000 / 10^d, d the job's number of decimals (0.1 mm).
    double roundingStep = 0.0;

    int currentCard = 0;      // current card number; also the message context number
    int resultsPage = 0;      // page after which the final results are printed
    int distanceGroupCount = 0;  // groups with distances of an accuracy of their own
    int pageNumber = 0;       // last listing page begun
    int messageCount = 0;     // numbered messages of the current job
    int finalListFlag = 0;    // 1 while the final listing lists the final coordinates

    int linesPerPage = 62;     // lines of a listing page (control card 17)

    MessageContext context;

    void reset() { *this = RunState{}; }
};
RunState& runState();

// The 512-character names of the run's files.
struct RunFileNames {
    Text<512> runFile;
    Text<512> resultFile;
    Text<512> listing;
    Text<512> graphics;
    Text<512> baseName;
    Text<512> measurementFile;
    Text<512> coordinateFile;
    Text<512> logFile;

    void reset() { *this = RunFileNames{}; }
};
RunFileNames& runFileNames();

// The home directory from the command line (-e), read by the run start-up,
// the job loop and the listing-text loader.
struct CommandHome {
    Text<256> home;
    bool set = false;
    void reset() { *this = CommandHome{}; }
};
CommandHome& commandHome();

}  // namespace zelo
