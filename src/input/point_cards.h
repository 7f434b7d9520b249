// The point cards of a job: the part of the run file between the control
// cards and the end card. They declare the job's epochs (card 25), the
// points whose positions (card 30, list A) and heights (card 35, list B)
// the job determines, observations typed into the run file (a station card
// 40 with its observation lines 43 to 47), and the point pairs of relative
// precision (cards 50, 55, 60, 65). Card 94 ends a job that more jobs
// follow, card 97 the last job.
#pragma once

#include "input/control_parameters.h"
#include "input/epoch_table.h"
#include "input/observation_table.h"
#include "input/point_lists.h"
#include "input/point_pairs.h"
#include "input/point_table.h"
#include "input/station_table.h"

namespace zelo {

// Job status after the point cards: 4 after card 94, 5 after card 97, at the
// end of the run file or when the station or observation table is full;
// unchanged after any other card that ends the point cards.
inline constexpr int kJobStatusNextJob = 4;
inline constexpr int kJobStatusLastJob = 5;

// The most observation lines of one station on cards 43 to 47.
inline constexpr int kStationLineLimit = 45;

// Reads the point cards of a job from the run file (unit 15), starting with
// the card that the control-card reader left in CurrentCard. Clears and
// fills the lists, pairs and epochs, the first station sets and
// observation rows of the job (with the tables' counts), the readers' counts of
// ParameterCounts and the per-group counts of the accuracy groups; a
// blank card 30 or 35 sets the point-card flag of positions or heights of
// the lists. Epoch copies of the cards' points go into the point table.
void RDPTCARD(PointTable& points, PointLists& lists, PointPairLists& pairs, EpochTable& epochs,
              StationTable& stations, ObservationTable& observations, AccuracyGroupTable& groups, int& jobStatus);

}  // namespace zelo
