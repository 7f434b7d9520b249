/*
 * Prints the adjusted coordinates with their shifts and mean errors, then the external reliability
 * table, and writes the XML elements and result-file records along the way. run() resolves list
 * positions, makes either the plane or the ellipsoidal pass, and then classifies the points
 * against the tolerances in externalReliability(), whose counters and flags go to the run summary
 * and the caller. The order is fixed, since later steps read what earlier ones stored. Shared
 * state changes on the way: the first point's coordinates, point codes, the list mode, the title
 * text and the page number.
 */
#include "listing/final_results.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/console.h"
#include "common/listing_texts.h"
#include "common/message_numbers.h"
#include "common/messages.h"
#include "common/run_state.h"
#include "geodesy/coordinate_systems.h"
#include "geodesy/angles.h"
#include "input/control_parameters.h"
#include "input/parameter_counts.h"
#include "listing/list_positions.h"
#include "listing/listing_lines.h"
#include "listing/result_file.h"
#include "listing/run_summary.h"
#include "runtime/format.h"
#include "runtime/units.h"
#include "xmlout/xml_coordinates.h"

namespace zelo {

// Keeps a list of fixed length in descending order: the tail moves down one place, the new entry
// takes the gap and the smallest falls out. Entering 7 into 9, 5, 0 leaves 9, 7, 5. An equal value
// ranks behind the earlier one, and a value that beats no entry is dropped.
void ToleranceClassification::enter(ExceedanceList& list, float value, int row) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (value > list[i].value) {
            for (std::size_t j = list.size() - 1; j > i; --j) list[j] = list[j - 1];
            list[i] = {value, row};
            return;
        }
    }
}

namespace {

// Listing-text lines of the final results.
constexpr int kTitle = 79;
constexpr int kTitleRule = 80;
constexpr int kPlaneColumns1 = 81;
constexpr int kPlaneColumns2 = 82;
constexpr int kNotComputed = 45;
constexpr int kModeOnePieces = 122;
constexpr int kReliabilityRule = 123;
constexpr int kReliabilityColumns = 124;
constexpr int kReliabilityUnits = 125;
constexpr int kGeographicColumns1 = 126;
constexpr int kGeographicColumns2 = 127;
constexpr int kRobustPlanColumns = 171;
constexpr int kRobustAltiColumns = 172;
constexpr int kRobustBothColumns = 173;
constexpr int kUnobservedEpoch = 220;

// In mode 1 the listed ellipse axes are multiplied by 2.45 and the height errors by 1.96, so an
// axis of 2.0 is listed as 4.9. The XML texts keep the unscaled values.
constexpr float kAxisFactorModeOne = 2.45f;
constexpr float kHeightFactorModeOne = 1.96f;
// Axes below this count as not determined, and tolerances not above it as not set.
constexpr float kTiny = 1e-5f;

bool fourDecimals(int mode) { return mode == 1 || mode == 2 || mode == 5; }
// Only the lowest bit decides; other bits of the flag are ignored.
bool on(int flag) { return (flag & 1) != 0; }

using lines::edited;

class FinalResults {
public:
    explicit FinalResults(const FinalResultsInputs& in)
        : in_(in),
          p_(in.job.points),
          cp_(controlParameters()),
          rs_(runState()),
          listing_(unitNumbers().listing),
          result_(unitNumbers().result),
          mode_(cp_.ProgVersion),
          line_(lines::blank(133)) {
        // The formats are chosen once for the run. Both ellipse formats are 20 characters wide and
        // both error formats 7, the widths of the texts that replace them when a value is not
        // computed. T102 keeps the two counts in place whichever coordinate widths apply.
        const bool four = fourDecimals(mode_);
        planeLine_ = four ? "(2X,A14,2F12.4,F10.4,T102,2I5)" : "(2X,A14,F11.3,F12.3,F10.3,T102,2I5)";
        ellipseFormat_ = four ? "(F7.2,F6.2,F7.1)" : "(F7.1,F6.1,F7.1)";
        oneError_ = four ? "(F7.2)" : "(F7.1)";
    }

    void run() {
        setUp();
        pointCount_ = std::min(p_.count(), p_.capacity());
        const PointLists& lists = in_.job.lists;
        nPts_ = parameterCounts().pointCount;
        nH_ = cp_.HeightUnknownCount;
        // Two positions are kept for a point in each list: one within the unknowns of the
        // adjustment, one within the recorded list length. The first decides whether a shift is
        // printed, the second whether the plane pass adds mean errors.
        k_ = firstPositions(lists.listA, nPts_, pointCount_);
        kDeclared_ = firstPositions(lists.listA, lists.recordedListALength, pointCount_);
        m_ = firstPositions(lists.listB, nH_, pointCount_);
        mDeclared_ = firstPositions(lists.listB, lists.recordedListBLength, pointCount_);
        // Has to come before the passes, because the result records take the reread file lines
        // from file_.
        readFileWhenNeeded();

        title();
        if (cp_.Ellipsoidal != kFlagOff) {
            ellipsoidalPass();
        } else {
            planePass();
        }
        // This record heads the plane records, which externalReliability() writes next.
        if (cp_.ResultFileSwitch == 2 && cp_.Ellipsoidal == kFlagOff) units::writeRecord(result_, "$$PK");
        externalReliability();
        // The counters are complete only after externalReliability(), so the copy and the summary
        // come last.
        if (in_.classification != nullptr) *in_.classification = classes_;
        writeRunSummary(in_, classes_, keptPage_);
    }

private:
    // ---- set-up, title and headings -------------------------------------

    void setUp() {
        // Counters and flags start empty, so nothing from an earlier run is counted or marked.
        classes_ = ToleranceClassification{};
        if (in_.toleranceFlags != nullptr) in_.toleranceFlags->clear();
        // The page number on entry is saved for the run summary before the results switch to their
        // own numbering. NEWPAGE follows so that it works with the new number.
        keptPage_ = rs_.pageNumber;
        rs_.pageNumber = rs_.resultsPage;
        NEWPAGE();
        // Writes the coordinate system into the shared title text itself, so this must precede
        // title(). In mode 1 the piece from columns 94-110 carries it along.
        listingTexts().line(kTitle).put(101, cp_.CoordSystem.view());
    }

    void write(std::string_view text) { lines::writeTrimmed(listing_, text); }

    void title() {
        // Mode 1 builds its title from pieces of two text lines. The pieces and the length of the
        // underline depend on the listing language.
        if (mode_ == 1) {
            std::string b = lines::blank(133);
            if (cp_.ListingLanguage != 0) {
                lines::put(b, 1, lines::text(kTitle, 1, 69));
                lines::put(b, 70, lines::text(kModeOnePieces, 90, 101));
                lines::put(b, 84, lines::text(kModeOnePieces, 70, 82));
                lines::put(b, 100, lines::text(kTitle, 94, 110));
                write(b);
                units::writeRecord(listing_, fmt::writeRecord("(2X,79('*'))", {}));
            } else {
                lines::put(b, 1, lines::text(kTitle, 1, 56));
                lines::put(b, 57, lines::text(kModeOnePieces, 90, 106));
                lines::put(b, 76, lines::text(kModeOnePieces, 70, 82));
                lines::put(b, 100, lines::text(kTitle, 94, 110));
                write(b);
                units::writeRecord(listing_, fmt::writeRecord("(2X,71('*'))", {}));
            }
        } else {
            write(lines::text(kTitle));
            write(lines::text(kTitleRule));
        }
        columnHeadings();
        count_ = 7;
    }

    void columnHeadings() {
        const bool geographic = cp_.Ellipsoidal != kFlagOff;
        const int first = geographic ? kGeographicColumns1 : kPlaneColumns1;
        const int second = geographic ? kGeographicColumns2 : kPlaneColumns2;
        // Mode 1 replaces three column symbols by its own, over a copy of the standard heading.
        if (mode_ == 1) {
            std::string b = lines::blank(133);
            lines::put(b, 1, lines::text(first, 1, 112));
            lines::put(b, 79, lines::text(kModeOnePieces, 85, 86));
            lines::put(b, 85, lines::text(kModeOnePieces, 85, 86));
            lines::put(b, 99, lines::text(kModeOnePieces, 87, 88));
            write(b);
        } else {
            write(lines::text(first));
        }
        write(lines::text(second));
    }

    // A following page repeats the column headings without the title, hence 5 lines instead of 7.
    void pageBreakBeforePoint() {
        if (count_ < rs_.linesPerPage) return;
        NEWPAGE();
        columnHeadings();
        count_ = 5;
    }

    // ---- shared per point -------------------------------------------------

    int at(const std::vector<int>& positions, int row) const { return positions[static_cast<std::size_t>(row)]; }

    bool listed(int row) const {
        const auto r = static_cast<std::size_t>(row);
        // A mode below 1 lists all points; otherwise a point needs at least one position or height
        // observation. Row 1 is listed in either case.
        return cp_.KooListMode < 1 || p_.positionObsCount[r] > 0 || p_.heightObsCount[r] > 0 || row == 1;
    }

    // The 20-character ellipse text and the XML texts of a declared new
    // point: a' and b' with m0 (and the listing factor of mode 1).
    std::string ellipseText(int k, std::string* xmlA, std::string* xmlB, std::string* xmlAz) const {
        const NewPointResults& np = in_.adjustment.newPoints;
        const JobResultCells& r = in_.adjustment.results;
        const auto kk = static_cast<std::size_t>(k);
        // The stored axes are scaled by the mean error of unit weight here. The XML texts are made
        // before the mode 1 factor is applied, so they do not depend on the mode. The three XML
        // pointers must be all null or all set, as only the first is tested.
        float a = r.m0Plan * np.ellipseA[kk];
        float b = r.m0Plan * np.ellipseB[kk];
        if (xmlA != nullptr) {
            *xmlA = edited("(F7.2)", a);
            *xmlB = edited("(F7.2)", b);
            *xmlAz = edited("(F7.2)", np.ellipseAzimuth[kk]);
        }
        if (mode_ == 1) {
            a *= kAxisFactorModeOne;
            b *= kAxisFactorModeOne;
        }
        // Without a valid m0, or with an axis near zero, both outputs switch to "not determined";
        // the replacement text has the same 20 characters as the numbers.
        if (!r.m0PlanValid || a < kTiny || b < kTiny) {
            if (xmlA != nullptr) *xmlA = *xmlB = *xmlAz = "indet";
            return std::string(lines::text(kNotComputed, 29, 48));
        }
        return fmt::writeRecord(ellipseFormat_, {a, b, np.ellipseAzimuth[kk]});
    }

    // The height mean error m0 x q(m) of the listing, or line 45's text;
    // its XML text into xml.
    std::string heightErrorText(int m, std::string* xml) const {
        const JobResultCells& r = in_.adjustment.results;
        // The XML pointer is written without a test, so callers need to pass a string even if they
        // do not use it.
        if (!r.m0AltiValid) {
            *xml = "indet";
            return std::string(lines::text(kNotComputed, 50, 56));
        }
        const float h = r.m0Alti * heightMeanError(m);
        *xml = edited("(F7.2)", h);
        return edited(oneError_, mode_ == 1 ? kHeightFactorModeOne * h : h);
    }

    float heightMeanError(int m) const {
        const std::vector<float>& q = in_.adjustment.unknowns.heightMeanError;
        // A position beyond the stored errors gives 0 instead of reading past the end.
        return static_cast<std::size_t>(m) < q.size() ? q[static_cast<std::size_t>(m)] : 0.0f;
    }

    bool unobservedEpoch(int row) const {
        const EpochTable& e = in_.job.epochs;
        // Characters 11-14 of the key are compared with the epoch codes. A code missing from the
        // table does not count as unobserved.
        const std::string_view code = p_.key(row).sub(11, 14);
        for (int i = 1; i <= e.count; ++i)
            if (e.codes[static_cast<std::size_t>(i)] == code && !on(e.used[static_cast<std::size_t>(i)]))
                return true;
        return false;
    }

    // ---- plane pass --------------------------------------------------------

    void placeOrigin() {
        // Row 1 is overwritten in the table, so the listing line and later readers of the table
        // see the false origin; the XML uses the earlier values from in_. An easting of 500000 m
        // is stored as 5000000000, in 0.1 mm.
        if (pointCount_ < 1 || cp_.CoordSystem == "CH") return;
        double easting = 0.0, northing = 0.0;
        if (!systemFalseOrigin(cp_.CoordSystem, easting, northing)) return;  // "LOC" keeps its origin
        p_.y[1] = easting * 10000.0;
        p_.x[1] = northing * 10000.0;
    }

    void planePass() {
        rs_.currentCard = 20;
        XMLCRDO();
        placeOrigin();
        const NewPointResults& np = in_.adjustment.newPoints;
        const UnknownTable& u = in_.adjustment.unknowns;
        for (int row = 1; row <= pointCount_; ++row) {
            const auto r = static_cast<std::size_t>(row);
            pageBreakBeforePoint();
            if (listed(row)) {
                const Text<14>& key = p_.key(row);
                // The XML keeps the origin as it stood before placeOrigin(), unlike the printed
                // line, which takes row 1 from the table.
                const double y = row == 1 ? in_.originY : p_.y[r];
                const double x = row == 1 ? in_.originX : p_.x[r];
                const std::string easting = edited("(F13.5)", y * 1e-4);
                const std::string northing = edited("(F13.5)", x * 1e-4);
                const std::string height = edited("(F13.5)", (p_.H[r] + p_.OriginHeight) * 1e-4);
                const std::string planElements = edited("(I5)", p_.positionObsCount[r]);
                const std::string altiElements = edited("(I5)", p_.heightObsCount[r]);
                line_.assign(133, ' ');
                lines::put(line_, 1,
                           fmt::writeRecord(planeLine_, {key, p_.y[r] * 1e-4, p_.x[r] * 1e-4,
                                                         (p_.H[r] + p_.OriginHeight) * 1e-4,
                                                         p_.positionObsCount[r], p_.heightObsCount[r]}));
                std::string dy, dx, axisA, axisB, azimuth, dh, meanH;
                bool shift = false, ellipse = false, hasDh = false, hasMeanH = false;
                if (unobservedEpoch(row)) {
                    // For an epoch without observations this text fills the columns of shifts and
                    // errors. The XML element then carries none of them, and the point code stays
                    // unchanged.
                    lines::put(line_, 55, lines::text(kUnobservedEpoch, 60, 105));
                } else {
                    const int k = at(k_, row);
                    const int m = at(m_, row);
                    if (k > 0) {
                        const auto kk = static_cast<std::size_t>(k);
                        p_.pointCode[r] = in_.coordinateListText;
                        // Twenty blanks stand in for the ellipse when the point lies outside the
                        // recorded list, so its shift is still printed.
                        std::string text(20, ' ');
                        if (at(kDeclared_, row) > 0) {
                            text = ellipseText(k, &axisA, &axisB, &azimuth);
                            ellipse = true;
                        }
                        // Covers columns 51-94, with blanks in 67-74 where the height correction
                        // belongs. That correction must therefore be put afterwards, or these
                        // blanks would erase it.
                        lines::put(line_, 51, fmt::writeRecord("(2F8.1,8X,A20)", {np.totalDy[kk], np.totalDx[kk], text}));
                        dy = edited("(F8.1)", np.totalDy[kk]);
                        dx = edited("(F8.1)", np.totalDx[kk]);
                        shift = true;
                    }
                    if (m > 0) {
                        const auto mm = static_cast<std::size_t>(m);
                        p_.pointCode[r] = in_.coordinateListText;
                        dh = edited("(F8.1)", u.totalHeightCorrection[mm]);
                        hasDh = true;
                        lines::put(line_, 67, edited("(F7.1)", u.totalHeightCorrection[mm]));
                        if (at(mDeclared_, row) > 0) {
                            lines::put(line_, 95, heightErrorText(m, &meanH));
                            hasMeanH = true;
                        }
                    }
                }
                write(line_);
                // Parts that do not apply are passed as nullopt rather than as empty texts.
                XMLCRDPT(key.sub(1, 10), key.sub(11, 14), easting, northing, height, planElements, altiElements,
                         shift ? std::optional<ShiftTexts>(ShiftTexts{dy, dx}) : std::nullopt,
                         hasDh ? OptionalText(dh) : std::nullopt,
                         ellipse ? std::optional<EllipseTexts>(EllipseTexts{axisA, axisB, azimuth}) : std::nullopt,
                         hasMeanH ? OptionalText(meanH) : std::nullopt);
                ++count_;
            }
            // Card images are written for all rows, including those left out of the listing.
            if (cp_.ResultFileSwitch == 1) {
                units::writeRecord(result_, resultCardImage(rs_.currentCard, p_, row));
                // The first image is made under card 20 and the following ones under 21.
                rs_.currentCard = 21;
            }
        }
        XMLCRDC();
    }

    // ---- ellipsoidal pass ---------------------------------------------------

    void ellipsoidalPass() {
        rs_.currentCard = 20;
        units::writeRecord(result_, "$$EL");
        for (int row = 1; row <= pointCount_; ++row) {
            const auto r = static_cast<std::size_t>(row);
            pageBreakBeforePoint();
            const int k = at(k_, row);
            const int m = at(m_, row);
            if (listed(row)) {
                // In ellipsoidal jobs y holds the longitude and x the latitude, both in radians.
                const SexagesimalAngle lon = toSexagesimal(p_.y[r]);
                const SexagesimalAngle lat = toSexagesimal(p_.x[r]);
                line_.assign(133, ' ');
                lines::put(line_, 1,
                           fmt::writeRecord("(2X,A14,A6,I3,F9.5,A6,I3,F9.5,F12.4,T102,2I5)",
                                            {p_.key(row), signedDegreesField(lon, 6), lon.minutes, lon.seconds,
                                             signedDegreesField(lat, 6), lat.minutes, lat.seconds,
                                             (p_.H[r] + p_.OriginHeight) * 1e-4, p_.positionObsCount[r],
                                             p_.heightObsCount[r]}));
                if (k > 0) {
                    // No XML element is written in this pass, so null pointers suppress the XML
                    // texts.
                    lines::put(line_, 75, ellipseText(k, nullptr, nullptr, nullptr));
                    p_.pointCode[r] = in_.coordinateListText;
                }
                if (m > 0) {
                    // Takes the XML text that heightErrorText() insists on writing.
                    std::string unused;
                    lines::put(line_, 95, heightErrorText(m, &unused));
                    p_.pointCode[r] = in_.coordinateListText;
                }
                write(line_);
                ++count_;
            }
            // Runs for unlisted rows as well, which is why the positions were looked up before the
            // listing test.
            if (cp_.ResultFileSwitch > 0)
                units::writeRecord(result_, resultGeographicRecord(p_, row, file_.of(p_, row), pointState(k, m)));
        }
    }

    // ---- result file -------------------------------------------------------

    // The coordinate file is read again once, when some row was read from
    // it and the result file takes coordinate-file records.
    void readFileWhenNeeded() {
        const bool geographic = cp_.Ellipsoidal != kFlagOff;
        // Plane jobs need the file for switch 2 alone, because switch 1 writes card images, which
        // do not use it.
        const bool wanted = geographic ? cp_.ResultFileSwitch > 0 : cp_.ResultFileSwitch == 2;
        if (!wanted) return;
        // One row read from the file is enough to need it, so the search stops at the first;
        // without such a row the file is not opened.
        bool fromFile = false;
        for (int row = 1; row <= pointCount_ && !fromFile; ++row)
            fromFile = p_.fileRecord[static_cast<std::size_t>(row)] > 0;
        if (!fromFile) return;
        // The name is cut to its used length, because trailing blanks would otherwise become part
        // of the path.
        const std::string_view name = in_.coordinateFile.view();
        file_ = readCoordinateFileAgain(unitNumbers().coordinates,
                                        std::string(name.substr(0, static_cast<std::size_t>(TRIMLEN(name)))));
        if (!file_.opened) ERRMSG(msg::CoordinateFileNotOpened, kind::Number);
    }

    ResultPointState pointState(int k, int m) const {
        ResultPointState s;
        s.newPointPosition = k;
        s.heightPosition = m;
        s.listALength = in_.job.lists.listALength;
        s.listBLength = in_.job.lists.listBLength;
        s.newPointCount = nPts_;
        s.heightUnknownCount = nH_;
        s.progVersion = mode_;
        // Joins the two default digits into one class, so tens 3 and units 7 give 37. Modes 1 and
        // 2 have no default class and pass 0.
        s.defaultClass = mode_ == 1 || mode_ == 2 ? 0 : cp_.DefaultClassTens * 10 + cp_.DefaultClassUnits;
        return s;
    }

    // ---- external reliability ------------------------------------------

    int reliabilityColumns() const {
        const bool plan = on(cp_.RobustPlanOn);
        const bool alti = on(cp_.RobustHeightOn);
        // The case of both flags must be tested first, or the plan test would catch it.
        if (plan && alti) return kRobustBothColumns;
        if (plan) return kRobustPlanColumns;
        if (alti) return kRobustAltiColumns;
        return kReliabilityColumns;
    }

    void reliabilityColumnHeading() {
        const int n = reliabilityColumns();
        if (mode_ == 1) {
            std::string b(lines::text(n));
            lines::put(b, 95, lines::text(kModeOnePieces, 85, 86));
            lines::put(b, 104, lines::text(kModeOnePieces, 85, 86));
            lines::put(b, 118, lines::text(kModeOnePieces, 87, 88));
            write(b);
        } else {
            write(lines::text(n));
        }
        write(lines::text(kReliabilityUnits));
    }

    void reliabilityHeading() {
        NEWPAGE();
        if (mode_ == 1) {
            std::string b = lines::blank(133);
            lines::put(b, 1, lines::text(kModeOnePieces, 1, 32));
            lines::put(b, 33, lines::text(kModeOnePieces, 90, 115));
            lines::put(b, 61, lines::text(kModeOnePieces, 70, 82));
            write(b);
            units::writeRecord(listing_, fmt::writeRecord(cp_.ListingLanguage != 0 ? "(2X,51('*'))" : "(2X,56('*'))", {}));
        } else {
            write(lines::text(kModeOnePieces, 1, 69));
            write(lines::text(kReliabilityRule));
        }
        reliabilityColumnHeading();
        // The card number is set back because the passes may have left it at 21.
        rs_.currentCard = 20;
        count_ = 7;
    }

    // The 7-character effect text: the one-mean-error format, or line 45's
    // text for an uncontrolled point.
    std::string effectText(float value, int observation) const {
        // A negative observation number marks an uncontrolled point, whose effect has no finite
        // value to print.
        return observation < 0 ? std::string(lines::text(kNotComputed, 81, 87)) : edited(oneError_, value);
    }

    // One loop does two jobs: the reliability table and, for plane jobs with switch 2, the result
    // records. A record is written after reliabilityPoint() for the same row, so the flags it
    // receives are already set. With a reliability mode of 0 or less nothing is classified and the
    // flags stay as setUp() cleared them.
    void externalReliability() {
        const bool lists = in_.job.lists.listALength > 0 || in_.job.lists.listBLength > 0;
        const int sw = cp_.ReliabilityMode;
        if (lists && sw > 0) reliabilityHeading();
        XMLEXRO();
        std::string L;
        for (int row = 1; row <= pointCount_; ++row) {
            if (lists) {
                if (sw > 0) {
                    // Reblanked for each row, since reliabilityPoint() fills just the fields that
                    // apply.
                    L.assign(164, ' ');
                    if (count_ >= rs_.linesPerPage) {
                        NEWPAGE();
                        reliabilityColumnHeading();
                        count_ = 5;
                    }
                }
                const int k = at(k_, row);
                const int m = at(m_, row);
                if (sw > 0 && (k > 0 || m > 0)) {
                    reliabilityPoint(row, k, m, sw, L);
                    write(L);
                    ++count_;
                }
            }
            // The origin in row 1 and a point whose whole key is "PLOT" get no record.
            if (cp_.ResultFileSwitch == 2 && cp_.Ellipsoidal == kFlagOff && row != 1 &&
                !(p_.key(row).view() == std::string_view("PLOT          "))) {
                // Stands in when the caller keeps no flags, so the record writer can take a
                // reference.
                const ToleranceFlags none;
                const ToleranceFlags& flags = in_.toleranceFlags != nullptr ? *in_.toleranceFlags : none;
                units::writeRecord(result_, resultPlaneRecord(p_, row, file_.of(p_, row),
                                                              pointState(at(k_, row), at(m_, row)), flags));
            }
        }
        XMLEXRC();
        // The page number ends at 0; the number held on entry survives in keptPage_ for the
        // summary.
        rs_.pageNumber = 0;
    }

    void reliabilityPoint(int row, int k, int m, int sw, std::string& L) {
        const auto r = static_cast<std::size_t>(row);
        const NewPointResults& np = in_.adjustment.newPoints;
        const UnknownTable& u = in_.adjustment.unknowns;
        const Text<14>& key = p_.key(row);
        const int classCode = p_.pointClass[r];
        ExternalReliabilityTexts x;
        std::string na, nb, azN, nrA, nrB, dy, dx, a, b, az, nh, nrH, dh, qh;
        std::string naText, nbText, nhText;
        // These indices have meaning only when k or m is positive, and the code below uses them
        // only then.
        const auto kk = static_cast<std::size_t>(k);
        const auto mm = static_cast<std::size_t>(m);
        if (k > 0) {
            naText = effectText(np.na[kk], np.nrA[kk]);
            na = np.nrA[kk] < 0 ? "infinite" : naText;
            x.na = na;
            // Mode 2 adds the second effect and its observation, here and in the listing line
            // below.
            if (sw == 2) {
                nbText = effectText(np.nb[kk], np.nrB[kk]);
                nb = np.nrB[kk] < 0 ? "infinite" : nbText;
                x.nb = nb;
            }
            azN = edited("(F24.2)", np.azimuthN[kk]);
            x.azimuthN = azN;
            // The sign only tells controlled from uncontrolled, so the observation number is shown
            // without it.
            nrA = edited("(I12)", std::abs(np.nrA[kk]));
            x.nrA = nrA;
            if (sw == 2) {
                nrB = edited("(I12)", std::abs(np.nrB[kk]));
                x.nrB = nrB;
            }
            dy = edited("(F24.1)", np.totalDy[kk]);
            dx = edited("(F24.1)", np.totalDx[kk]);
            x.shift = ShiftTexts{dy, dx};
            // These axes go out as stored, without m0 or the mode 1 factor, unlike those in the
            // coordinate table.
            if (np.ellipseA[kk] < kTiny || np.ellipseB[kk] < kTiny) {
                a = b = az = "indet";
            } else {
                a = edited("(F24.2)", np.ellipseA[kk]);
                b = edited("(F24.2)", np.ellipseB[kk]);
                az = edited("(F24.2)", np.ellipseAzimuth[kk]);
            }
            x.ellipse = EllipseTexts{a, b, az};
        }
        if (m > 0) {
            nhText = effectText(u.nh[mm], u.nrH[mm]);
            nh = u.nrH[mm] < 0 ? "infinite" : nhText;
            x.nh = nh;
            nrH = edited("(I12)", std::abs(u.nrH[mm]));
            x.nrH = nrH;
            dh = edited("(F24.1)", u.totalHeightCorrection[mm]);
            x.dh = dh;
            qh = edited("(F24.2)", heightMeanError(m));
            x.meanErrorH = qh;
        }
        lines::put(L, 1, fmt::writeRecord("(2X,A14)", {key}));
        XMLEXRPT(key.sub(1, 10), key.sub(11, 14), x);
        if (classCode > 0) {
            // A single point with a class switches the final coordinate list on, because WRFINAL
            // prints it from mode 2 up. The coordinate passes are over by then, so their choice of
            // listed points is not affected.
            cp_.KooListMode = 2;
            // Units digit first, then tens: class 37 prints as "73", as in the final coordinate
            // list.
            lines::put(L, 18, fmt::writeRecord("(2I1)", {classCode % 10, classCode / 10}));
        }
        const ToleranceTables& t = toleranceTables();
        // Both conditions must hold before a tolerance is looked up for the class.
        const bool classify = classCode > 0 && ToleranceTables::namesElement(classCode);
        if (k > 0) {
            // Unlike ellipseText(), this leaves out m0. The mode 1 factor is applied before the
            // tolerance test, so the value compared is the one listed.
            float a1 = np.ellipseA[kk], b1 = np.ellipseB[kk];
            if (mode_ == 1) {
                a1 *= kAxisFactorModeOne;
                b1 *= kAxisFactorModeOne;
            }
            if (a1 < kTiny || b1 < kTiny) {
                lines::put(L, 93, lines::text(kNotComputed, 29, 48));
            } else {
                lines::put(L, 92, edited(oneError_, a1));
                lines::put(L, 101, edited(oneError_, b1));
                lines::put(L, 108, edited(oneError_, np.ellipseAzimuth[kk]));
            }
            // The fields of the line interlock: the effect fills columns 21-27, its mark 28-29 and
            // the second effect 30-36. Moving one field means checking its neighbours and the mark
            // columns given to Part.
            lines::put(L, 21, naText);
            lines::put(L, 37, edited(oneError_, np.azimuthN[kk]));
            lines::put(L, 53, edited("(I6)", std::abs(np.nrA[kk])));
            lines::put(L, 71, edited("(F7.1)", np.totalDy[kk]));
            lines::put(L, 78, edited("(F7.1)", np.totalDx[kk]));
            if (sw == 2) {
                lines::put(L, 30, nbText);
                lines::put(L, 59, edited("(I6)", std::abs(np.nrB[kk])));
            }
            // Positions are classified for categories below 6 only, matching the limit in the
            // final coordinate list. The flags are stored under k, the position among the new
            // points.
            if (classify && classCode / 10 < 6)
                classifyPart(Part{t.planReliability, t.planAccuracy, 28, 99, classes_.planReliabilityExceeded,
                                  classes_.planInfinite, classes_.planFinite, classes_.planAccuracyExceeded,
                                  classes_.planReliabilityLargest, classes_.planAccuracyLargest,
                                  flagColumn(&ToleranceFlags::planReliability),
                                  flagColumn(&ToleranceFlags::planAccuracy)},
                             classCode, k, row, np.nrA[kk], np.na[kk], a1, L);
        }
        if (m > 0) {
            float h1 = heightMeanError(m);
            if (mode_ == 1) h1 *= kHeightFactorModeOne;
            lines::put(L, 44, nhText);
            lines::put(L, 65, edited("(I6)", std::abs(u.nrH[mm])));
            lines::put(L, 85, edited("(F7.1)", u.totalHeightCorrection[mm]));
            lines::put(L, 115, edited(oneError_, h1));
            // Heights have no category limit, and their flags are stored under m.
            if (classify)
                classifyPart(Part{t.altiReliability, t.altiAccuracy, 51, 122, classes_.altiReliabilityExceeded,
                                  classes_.altiInfinite, classes_.altiFinite, classes_.altiAccuracyExceeded,
                                  classes_.altiReliabilityLargest, classes_.altiAccuracyLargest,
                                  flagColumn(&ToleranceFlags::altiReliability),
                                  flagColumn(&ToleranceFlags::altiAccuracy)},
                             classCode, m, row, u.nrH[mm], u.nh[mm], h1, L);
        }
    }

    // What the classification of one part (positions or heights) reads and
    // counts.
    struct Part {
        const ToleranceTables::Table& reliability;
        const ToleranceTables::Table& accuracy;
        int reliabilityMark, accuracyMark;  // columns of the "**" marks
        // References into classes_, so counting through a const Part changes the totals of the
        // run. A Part is meant to live for one call only.
        int& reliabilityExceeded;
        int& infinite;
        int& finite;
        int& accuracyExceeded;
        ExceedanceList& reliabilityLargest;
        ExceedanceList& accuracyLargest;
        // Null when the caller keeps no flags; setFlag() then does nothing.
        std::vector<ToleranceFlag>* reliabilityFlags;
        std::vector<ToleranceFlag>* accuracyFlags;
    };

    std::vector<ToleranceFlag>* flagColumn(std::vector<ToleranceFlag> ToleranceFlags::*column) const {
        return in_.toleranceFlags != nullptr ? &(in_.toleranceFlags->*column) : nullptr;
    }

    // The effect (uncontrolled when observation < 0) against the
    // reliability tolerance, the listed mean error against the accuracy
    // tolerance: marks, counters, largest lists and the flags at position.
    void classifyPart(const Part& part, int classCode, int position, int row, int observation, float effect,
                      float listedError, std::string& L) {
        // Both flags start as Kept, so a point whose class has no tolerance is also recorded as
        // Kept.
        ToleranceFlag rel = ToleranceFlag::Kept, acc = ToleranceFlag::Kept;
        const float T = ToleranceTables::of(part.reliability, classCode);
        // An uncontrolled point exceeds even without a set tolerance. With T = 5.0 an effect of
        // 7.2 counts as finite, observation -12 counts as infinite whatever the effect, and an
        // effect of exactly 5.0 is kept.
        if (observation < 0 || (T > kTiny && T < effect)) {
            lines::put(L, part.reliabilityMark, "**");
            ++part.reliabilityExceeded;
            rel = ToleranceFlag::Exceeded;
            if (observation < 0) {
                ++part.infinite;
            } else {
                // Only finite effects enter the largest list, as an uncontrolled one has no value
                // to rank. The exceeded count is therefore the sum of the infinite and finite
                // counts.
                ++part.finite;
                ToleranceClassification::enter(part.reliabilityLargest, effect, row);
            }
        }
        const float T2 = ToleranceTables::of(part.accuracy, classCode);
        // An error equal to the tolerance is still kept, and a tolerance not above kTiny switches
        // the test off.
        if (listedError > T2 && T2 > kTiny) {
            lines::put(L, part.accuracyMark, "**");
            acc = ToleranceFlag::Exceeded;
            ++part.accuracyExceeded;
            ToleranceClassification::enter(part.accuracyLargest, listedError, row);
        }
        setFlag(part.reliabilityFlags, position, rel);
        setFlag(part.accuracyFlags, position, acc);
    }

    static void setFlag(std::vector<ToleranceFlag>* column, int position, ToleranceFlag value) {
        // Positions count from 1, so entry 0 is not written, and a position beyond the column is
        // ignored.
        if (column != nullptr && position >= 1 && static_cast<std::size_t>(position) < column->size())
            (*column)[static_cast<std::size_t>(position)] = value;
    }

    const FinalResultsInputs& in_;
    // Held as a reference to the job's own table: origin coordinates and point codes changed here
    // stay changed for later steps.
    PointTable& p_;
    ControlParameters& cp_;
    RunState& rs_;
    int listing_;
    int result_;
    int mode_;
    std::string planeLine_, ellipseFormat_, oneError_;
    std::string line_;
    int keptPage_ = 0;
    int count_ = 0;
    int pointCount_ = 0;
    int nPts_ = 0;
    int nH_ = 0;
    // Indexed by table row from 1, with 0 for a point that is not in the list.
    std::vector<int> k_, kDeclared_, m_, mDeclared_;
    CoordinateFileRecords file_;
    ToleranceClassification classes_;
};

}  // namespace

void WRRESUL(const FinalResultsInputs& inputs) { FinalResults(inputs).run(); }

}  // namespace zelo
