/*
 * Runs the jobs of the run file one after another, each from its control cards through input,
 * matrix reservation and adjustment to the listings. The job tables, run state and control
 * parameters are shared and live on between jobs, so each pass resets what it must not inherit. A
 * pass reports whether the next job may follow, the loop is over, or the run has to stop at once.
 * Within a job the order is fixed: input gives the counts, the counts give matrix and pages, and
 * the parts then fill the results that the final listing writes.
 */
#include "driver/job_loop.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "geodesy/coordinate_systems.h"
#include "adjust/distance_reduction.h"
#include "adjust/effect_lists.h"
#include "adjust/height_part.h"
#include "adjust/plan_adjustment.h"
#include "adjust/unknown_counts.h"
#include "common/console.h"
#include "common/file_guard.h"
#include "driver/job_steps.h"
#include "driver/job_tables.h"
#include "common/listing_texts.h"
#include "driver/main_routine.h"
#include "driver/mainprog.h"
#include "common/message_numbers.h"
#include "common/messages.h"
#include "adjust/normal_matrix.h"
#include "driver/page_plan.h"
#include "common/run_state.h"
#include "common/sysserv.h"
#include "common/text_messages.h"
#include "adjust/unknowns_census.h"
#include "common/words.h"
#include "input/control_cards.h"
#include "input/control_parameters.h"
#include "input/measurement_file.h"
#include "input/parameter_counts.h"
#include "input/point_cards.h"
#include "listing/coordinate_lists.h"
#include "listing/final_listing.h"
#include "listing/final_results.h"
#include "listing/graphics_file.h"
#include "listing/height_graphics.h"
#include "listing/height_listing.h"
#include "listing/plan_listing.h"
#include "common/text_table.h"
#include "runtime/program_stop.h"
#include "runtime/units.h"
#include "xmlout/xml_coordinates.h"
#include "xmlout/xml_header.h"

namespace zelo {

namespace {

// Job status: the run file has ended (or a job closed by card 97).
constexpr int kRunFileEnded = 5;

// How one pass of the loop ended.
enum class JobEnd { Next, LeaveLoop, EndRunEarly };

// Carries one job through its steps. The tables belong to the caller; the date and the matrix
// reservation are kept as members because the planimetric and altimetric parts both need them
// after job() has set them.
class JobLoop {
public:
    explicit JobLoop(JobTables& t) : t_(t) {}

    int run() {
        MainRoutineState& state = mainRoutineState();
        // Has to come before the first job, since each pass restores the texts from this copy.
        rememberLoadedListingTexts();
        // The status lives in the shared state and is passed to the card readers, which is how the
        // end of the run file gets here.
        while (state.jobStatus < kRunFileEnded) {
            const JobEnd end = job();
            // Leaving the loop still goes through the failure test below, whereas an early end
            // returns the fatal code directly.
            if (end == JobEnd::LeaveLoop) break;
            if (end == JobEnd::EndRunEarly) return kExitFatal;
        }
        // A refused job or a work file that could not be written: the loop
        // ran to its end, but the run did not do all it was asked.
        return fileGuard().runFailed ? kExitFatal : kExitNormal;
    }

private:
    JobEnd job() {
        MainRoutineState& state = mainRoutineState();
        ControlParameters& cp = controlParameters();
        RunState& rs = runState();
        const UnitNumbers& u = unitNumbers();

        // Every job starts from the listing texts as they were loaded.
        restoreLoadedListingTexts();

        if (!copyHeaderText(headerTextPath(state.homeDir.view(), state.pathSep, state.headerSuffix.view())))
            return JobEnd::EndRunEarly;
        // The value is dropped here; the one that is reported is taken after the parts have run.
        GETELAPS();
        rs.messageCount = 0;
        // Cleared for each job so that one refusal does not skip the next job too. runFailed is
        // not cleared here, because run() needs it at the end.
        fileGuard().jobInputRefused = false;
        MSGTXT(315, 0);

        if (!RDCTLCARD(t_.title, t_.parameterGroups, t_.accuracyGroups, t_.points, state.jobStatus))
            return JobEnd::LeaveLoop;  // the run file ended before the job's first card
        if (cp.CoordSystem == "QQ") {
            // The code ends the run, but its cards have set the graphics
            // switch afresh: the run's last value decides about the file.
            state.graphicsSwitch = cp.GraphicsSwitch;
            return JobEnd::LeaveLoop;
        }
        // Comes before the checks that can skip the job, so a skipped job's switches also count
        // when endOfRun decides which files to keep.
        state.addJobSwitches(cp.ResultFileSwitch, cp.MatrixDumpSwitch, cp.GraphicsSwitch);

        const std::span<char> textHome(state.listingTextHome.data(), state.listingTextHome.size());
        if (!loadJobListingTexts(textHome, cp.ListingLanguage, state.loadedLanguage, cp.CoordSystem))
            return JobEnd::EndRunEarly;

        const std::array<int, 8> now = GETDATIM();
        date_ = jobDateText(now);
        // Fills in title, date and version after the job's language is loaded, because the filling
        // works on the texts of that language.
        fillJobListingTexts(listingTexts(), t_.title, date_, cp.ProgVersion, textTable().entry(1).col(1));
        // The same limit as in run(): from status 5 on there are no point cards to read for this
        // job.
        if (state.jobStatus > 4) return JobEnd::LeaveLoop;

        MSGTXT(314, 0);
        RDPTCARD(t_.points, t_.lists, t_.pairs, t_.epochs, t_.stations, t_.observations, t_.accuracyGroups,
                 state.jobStatus);
        // A job whose coordinate file the run writes (message 1050) reads
        // nothing more and is skipped; its point cards are passed over.
        if (fileGuard().jobInputRefused) return JobEnd::Next;
        const MeasurementFileCounts fileCounts =
            RDMESFILE(t_.points, t_.lists, t_.pairs, t_.epochs, t_.stations, t_.observations, t_.lTypes,
                      t_.parameterGroups, t_.accuracyGroups, t_.parameters);

        // Tested again because the measurement file has now been read as well, and a refusal there
        // must also stop the job before any output.
        if (fileGuard().jobInputRefused) return JobEnd::Next;

        const auto head = xmlHeadTexts(listingTexts(), t_.title, cp, t_.lists.recordedListALength,
                                       t_.lists.recordedListBLength);
        XMLHEAD(head[0], head[1], head[2], head[3], head[4], head[5], head[6], head[7], head[8], head[9], head[10],
                head[11]);

        // The normal matrix of the job, for the larger of the two parts.
        const long long unknowns = std::max(CNTUNKPLAN(), CNTUNKALTI());
        rs.currentCard = 0;
        // One reservation serves both parts, which run in turn at the same start: 300 plan and 120
        // height unknowns reserve for 300. Too many unknowns cost only this job, but a failed
        // allocation ends the run.
        switch (reserveJobMatrix(unknowns, matrixSize_, matrixStart_)) {
            case MatrixReservation::Reserved: break;
            case MatrixReservation::TooManyUnknowns: return JobEnd::Next;
            case MatrixReservation::NotAllocated: return JobEnd::EndRunEarly;
        }

        JobResultCells& r = t_.results;
        // The cells live in tables that outlast the job, so the previous job's results are wiped
        // before the first new values go in.
        r = JobResultCells{};
        r.reciprocalLimit = cp.ReciprocalLimit;
        r.directionAccuracyCount = directionAccuracyCount();

        if (t_.points.count() == 0 || t_.observations.count() == 0) {
            ERRMSG(msg::JobWithoutPointsOrObservations, kind::Number);
            return JobEnd::Next;
        }

        // Page counting starts behind the summary pages, whose number follows from the observation
        // counts; the coordinate list and the result pages continue from there.
        rs.pageNumber = planSummaryPages(pagePlanCounts());
        const int nA = t_.lists.listALength;
        const int nB = t_.lists.listBLength;
        // The list needs its option, at least one entry in either list, and a pre-analysis switch
        // other than 3.
        if (cp.KooListOption > 0 && nA + nB > 0 && cp.PreAnalysisSwitch != 3) {
            // Stays 0 while the coordinate list is written; the real value comes from
            // reserveResultPages afterwards.
            rs.resultsPage = 0;
            NEWPAGE();
            for (int line : {5, 6}) {
                const std::string_view text = listingTexts().line(line).view();
                // TRIMLEN1 keeps at least one character, so a blank text still produces a record.
                units::writeRecord(u.listing, text.substr(0, static_cast<std::size_t>(TRIMLEN1(text))));
            }
            // Opens the XML counterpart of the coordinate list; XMLAPXC closes it after WRKOOR, so
            // the three calls have to stay in this order.
            XMLAPXO();
            rs.finalListFlag = 0;
            CoordinateListInputs list{t_.points, t_.lists, cp.ProgVersion, t_.points.OriginHeight, rs.linesPerPage};
            list.geographic = cp.Ellipsoidal != kFlagOff;
            list.newPointCount = parameterCounts().pointCount;
            list.heightUnknownCount = cp.HeightUnknownCount;
            WRKOOR(list);
            XMLAPXC();
        }
        // Must follow the coordinate list, because the reservation starts from the page number
        // which that list has reached.
        const PageReservation reserved = reserveResultPages(rs.pageNumber, rs.linesPerPage,
                                                            fileCounts.listedPointCount,
                                                            fileCounts.determinedPointCount, cp.ReliabilityMode > 0);
        rs.resultsPage = reserved.resultsPage;
        rs.pageNumber = reserved.pageNumber;
        // Each further digit makes the step ten times smaller: 2 digits give 100 and 4 digits give
        // 1. It has to be set before the parts run, as the plan adjustment receives it.
        rs.roundingStep = 10000.0 / std::pow(10.0, cp.RoundingDigits);

        if (!runParts(nA, nB)) return JobEnd::Next;

        MSGTXT(317, 0);
        // Taken once the parts are done, so that the final results below can print it.
        r.elapsedSeconds = GETELAPS();
        // The matrix may be released only now, because the adjustments and the effect lists of
        // both parts work in it; the final results do not receive it.
        if (!FREENORM(normalMatrixStore(), matrixSize_, matrixStart_)) return JobEnd::EndRunEarly;
        const ReaderTables job = t_.readerTables();
        const AdjustmentTables adjustment = t_.adjustmentTables();
        const RunFileNames& names = runFileNames();
        FinalResultsInputs results{job, adjustment, t_.points.y[1], t_.points.x[1], r.elapsedSeconds,
                                   r.directionAccuracyCount, Text<4>(), cp.DistNameDefault, cp.KooListText,
                                   names.coordinateFile, names.measurementFile};
        // Only the address is passed, which holds because the tables outlive both writers.
        results.toleranceFlags = &t_.toleranceFlags;
        WRRESUL(results);
        WRFINAL(results);
        return JobEnd::Next;
    }

    // The planimetric and altimetric parts that the job calls for. False when
    // neither runs (message 1101): the job has no final results.
    bool runParts(int nA, int nB) {
        const ControlParameters& cp = controlParameters();
        const PointLists& lists = t_.lists;
        const int p = cp.PreAnalysisSwitch;
        const bool fA = lists.positionFlag != 0;
        const bool fB = lists.heightFlag != 0;
        JobResultCells& r = t_.results;

        // An empty list A can still lead to a planimetric run by the flag below, so the old cells
        // are cleared before that run and not after it.
        if (nA == 0) r.clearPlanimetric();
        // Without list A entries the part runs only if the position flag is set and the
        // pre-analysis switch is neither 1 nor 3. With nA = 0 and the flag set, switch 0 runs it
        // and switch 1 does not.
        const bool planimetric = nA > 0 || (fA && p != 1 && p != 3);
        bool altimetric = false;
        if (planimetric) {
            runPlanimetric(nA);
            if (nB > 0) {
                altimetric = true;
            } else {
                // The cells are cleared even if the altimetric part follows, since it may be
                // called for by the flag or by switch 2 or 3 with an empty list B.
                r.clearAltimetric();
                altimetric = fB || p == 2 || p == 3;
            }
        } else {
            // No plan part means no distances or directions were used, so the shared count and the
            // result cell are set to 0 before the altimetric part and the final results read them.
            parameterCounts().distanceObsCount = 0;
            r.directionAccuracyCount = 0;
            if (nB > 0) {
                // Entries in list B are enough by themselves; the pre-analysis switch is not
                // asked.
                altimetric = true;
            } else if (p == 2 || p == 3) {
                // With both lists empty and no plan part, switch 2 or 3 leaves nothing to do,
                // although the same switches do start the altimetric part after a planimetric one.
                ERRMSG(msg::JobWithoutParts, kind::Number);
                return false;
            } else if (fB || CNTUNKPLAN() > 0 || CNTUNKALTI() > 0) {
                // With both lists empty, the height flag or a single counted unknown of either
                // kind is enough.
                altimetric = true;
            } else {
                ERRMSG(msg::JobWithoutParts, kind::Number);
                return false;
            }
        }
        if (altimetric) runAltimetric(nB);
        return true;
    }

    // Runs the plan adjustment and writes its output. Graphics switch 1 or 3 asks for the plan
    // records, as 2 or 3 does for heights, so 3 gives both.
    void runPlanimetric(int nA) {
        const ControlParameters& cp = controlParameters();
        const UnitNumbers& u = unitNumbers();
        const int p = cp.PreAnalysisSwitch;
        const int g = cp.GraphicsSwitch;
        if (parameterCounts().dsDbDistanceCount > 0 && p != 1 && p != 3) {
            MSGTXT(320, 0);
            // The reduction works on the observations that ADJPLAN then uses, so it has to come
            // first; pre-analysis switches 1 and 3 leave it out.
            REDDIST(DistanceReductionTables{t_.points, t_.stations, t_.observations, cp});
        }
        if (g == 1 || g == 3)
            writeGraphicsHeader(u.graphics, GraphicsPart::Planimetric, t_.title, listingTexts(), date_, cp,
                                t_.lists.listBLength == 0);
        WRUNBL(t_.points, t_.lists, t_.parameters, parameterCounts());
        MSGTXT(319, 0);
        const ReaderTables job = t_.readerTables();
        const AdjustmentTables adjustment = t_.adjustmentTables();
        const RunState& rs = runState();
        NormalMatrixStore& store = normalMatrixStore();
        // A window of matrixSize_ floats onto the shared store, beginning at the job's own start.
        // It owns nothing and is valid only until the reservation is released.
        const std::span<float> matrix(store.base() + matrixStart_, static_cast<std::size_t>(matrixSize_));
        ADJPLAN(PlanAdjustmentTables{t_.points, t_.stations, t_.observations, t_.accuracyGroups, t_.parameters,
                                     t_.lists, t_.pairs, parameterCounts(), t_.equations, t_.unknowns, t_.newPoints,
                                     t_.observationColumns, t_.stationColumns, t_.sessionMeanErrors,
                                     t_.listAPositions, t_.results, matrix, t_.relativePairs},
                PlanAdjustmentValues{t_.stations.count(), t_.lists.listALength, t_.points.count(), rs.roundingStep,
                                     runFileForm().value});
        MSGTXT(318, 0);
        // Needs the finished adjustment, whose results it reads through the same tables.
        WRABRPL(job, adjustment);
        // Takes the sums over before the altimetric part runs, so that each part's sums have their
        // own place in the results.
        t_.results.groupSums.takePlanimetric(t_.groupSums);
        if (g == 1 || g == 3) {
            MSGTXT(313, 0);
            WRIPL(job, adjustment);
        }
        // Effect lists need entries in list A. If they are written, this function does not write
        // the graphics end itself; with reliability mode on but nA = 0 it does.
        if (cp.ReliabilityMode > 0 && nA > 0) {
            MSGTXT(312, 0);
            WREFFPLAN(job, adjustment, normalMatrixStore(), matrixStart_);
        } else if (g == 1 || g == 3) {
            writeGraphicsEnd(u.graphics);
        }
    }

    // The height counterpart of runPlanimetric. It runs second if both parts are called for and
    // uses the same matrix area again.
    void runAltimetric(int nB) {
        const ControlParameters& cp = controlParameters();
        const UnitNumbers& u = unitNumbers();
        const int g = cp.GraphicsSwitch;
        if (g == 2 || g == 3)
            writeGraphicsHeader(u.graphics, GraphicsPart::Altimetric, t_.title, listingTexts(), date_, cp, nB == 0);
        MSGTXT(316, 0);
        const ReaderTables job = t_.readerTables();
        const AdjustmentTables adjustment = t_.adjustmentTables();
        // Worked out beforehand and captured by value, so the callback holds no reference to the
        // control parameters.
        const bool heightRecords = g == 2 || g == 3;
        // The listing is passed in as a callback because its inputs are put together inside
        // RUNALTI and are not available here.
        RUNALTI(job, adjustment, normalMatrixStore(), matrixStart_,
                [heightRecords](const AltimetricListingInputs& inputs) {
                    WRABRAL(inputs);
                    if (heightRecords) writeHeightGraphicsRecords(inputs.job, inputs.adjustment);
                });
        // Reads the work area that RUNALTI has filled, so it cannot be moved ahead of that call.
        t_.results.groupSums.takeAltimetric(t_.altimetric.work);
        if (cp.ReliabilityMode > 0 && nB > 0) {
            MSGTXT(311, 0);
            WREFFALTI(job, adjustment, normalMatrixStore(), matrixStart_);
        } else if (g == 2 || g == 3) {
            writeGraphicsEnd(u.graphics);
        }
    }

    int directionAccuracyCount() const { return parameterCounts().directionObsCount; }

    PagePlanCounts pagePlanCounts() const {
        const ParameterCounts& c = parameterCounts();
        PagePlanCounts k;
        k.linesPerPage = runState().linesPerPage;
        k.distanceCount = c.distanceObsCount;
        // Groups are numbered from 1. Only groups that hold a distance count: 3, 0 and 5 distances
        // in groups 1 to 3 add 2.
        for (int g = 1; g <= capacityLimits().MaxGroups; ++g)
            if (t_.accuracyGroups.DistanceCount[static_cast<std::size_t>(g)] > 0) ++k.distanceGroupsWithCount;
        k.directionCount = c.directionObsCount;
        k.azimuthCount = c.azimuthObsCount;
        k.coordinateCount = c.coordinateObsCount;
        k.coordinateDiffCount = c.coordDiffObsCount;
        k.gpsSessionCount = c.gpsCoordObsCount;
        // The recorded lengths are used here, as in the XML head, and not the list lengths that
        // decide which parts run.
        k.variablePointsPosition = t_.lists.recordedListALength;
        k.variablePointsHeight = t_.lists.recordedListBLength;
        return k;
    }

    // Not owned; the tables must outlive the loop, which the static object in jobTables() ensures.
    JobTables& t_;
    // Set once per job so that both graphics headers and the listing texts show the same date.
    std::string date_;
    // Number of floats reserved for the current job; reserveJobMatrix sets it together with the
    // start, and FREENORM needs both.
    long long matrixSize_ = 0;
    // Offset of the job's matrix from the base of the shared store.
    int matrixStart_ = 0;
};

}  // namespace

// Constructed on the first call and kept to the end of the process; the tables have no useful size
// until runJobs has allocated them.
JobTables& jobTables() {
    static JobTables tables;
    return tables;
}

int runJobs() {
    JobTables& tables = jobTables();
    // Allocated once for all jobs from the capacity limits, so the limits have to be final before
    // this call.
    tables.allocate(capacityLimits());
    return JobLoop(tables).run();
}

}  // namespace zelo
