// The numbers of the program's numbered messages and their context kinds,
// by name: a call reads ERRMSG(msg::PointTableFull, kind::ControlCard). The
// meaning of each message is in docs/messages.md, beside its name.
#pragma once

namespace zelo {

namespace msg {
// The only negative number here. ERROUT sends numbers of 0 or less through its one-line branch, so
// screen and listing get number and context together, and -1026 fills the five columns of I5
// exactly. The other values are positive, differ from one another and rise down the list; a new
// one should keep to that and to at most five digits.
inline constexpr int GpsGroupCodeInvalid = -1026;
inline constexpr int GroupCodeNot100 = 103;
inline constexpr int GroupNumberInvalid = 110;
inline constexpr int ControlCardOutOfOrder = 111;
inline constexpr int TitleCardMissing = 112;
inline constexpr int PointTableFull = 201;
inline constexpr int CardBelow21InPointSection = 202;
inline constexpr int NoPoint = 207;
// The blocks from 301, 501 and 601 share a pattern: the number ending in 01 is for a full list,
// the one ending in 04 for an unknown point.
inline constexpr int PointListFull = 301;
inline constexpr int PointCardOutOfPlace = 302;
inline constexpr int PointCardPointUnknown = 304;
inline constexpr int CardOrRecordOutOfPlace = 402;
inline constexpr int StationUnknown = 404;
inline constexpr int TargetUnknown = 405;
inline constexpr int MeasurementSetEmpty = 406;
inline constexpr int LocalSystemWithoutLaplaceTerm = 443;
inline constexpr int CoordinateSystemUnknown = 444;
inline constexpr int TooManyObservationsOfStation = 451;
inline constexpr int ObservationTableFull = 452;
inline constexpr int StationTableFull = 453;
inline constexpr int GpsSessionsFull = 454;
inline constexpr int ParameterGroupTableFull = 455;
inline constexpr int SessionComponentTableFull = 456;
inline constexpr int ParameterNumbersExhausted = 457;
inline constexpr int SignalHeightCodeInvalid = 460;
inline constexpr int PositionPairListFull = 501;
inline constexpr int CardNotUsed = 502;
inline constexpr int PositionPairPointUnknown = 504;
inline constexpr int HeightPairListFull = 601;
inline constexpr int HeightPairPointUnknown = 604;
inline constexpr int PointCardsEnded = 802;
inline constexpr int CardBeforeItsList = 960;
inline constexpr int RunFileEndsInJobHead = 970;
inline constexpr int Unreadable = 999;
inline constexpr int ParameterWithoutObservation = 1001;
inline constexpr int GroupSecondNumberInvalid = 1002;
inline constexpr int NoUnknownLeftForParameter = 1003;
inline constexpr int GroupSecondNumberZero = 1004;
// Raised by loadFailed with kind Number after the language number has been put into
// RunState::currentCard. It covers a language outside 0 to 9, a directory that is too long, a file
// that is missing or cannot be opened, and an unreadable record. For language 3 the listing line
// is " &**** 1006  *****    3".
inline constexpr int ListingTextsNotLoaded = 1006;
inline constexpr int PointWithoutGeoidData = 1007;
inline constexpr int ZeroHeightInDistanceReduction = 1008;
inline constexpr int NormalSectionsMisfit = 1009;
inline constexpr int RoundingDigitsTooFew = 1010;
inline constexpr int GridCardInEllipsoidalJob = 1011;
inline constexpr int PointNameBlank = 1012;
inline constexpr int GivenCoordinatesStationTableFull = 1013;
inline constexpr int GivenCoordinatesObservationRowsFull = 1014;
// From 1015 to 1020 the numbers run in pairs, the coordinate file on the odd number and the
// measurement file on the even one after it.
inline constexpr int CoordinateFileNotOpened = 1015;
inline constexpr int MeasurementFileNotOpened = 1016;
inline constexpr int CoordinateFileFirstRecordUnreadable = 1017;
inline constexpr int MeasurementFileFirstRecordUnreadable = 1018;
inline constexpr int CoordinateFileHeaderInvalid = 1019;
inline constexpr int MeasurementFileHeaderInvalid = 1020;
inline constexpr int GivenCoordinatesListAFull = 1021;
inline constexpr int GivenCoordinatesUnknownsFull = 1022;
inline constexpr int GivenHeightsListBFull = 1023;
inline constexpr int RecordTypeUnknown = 1025;
inline constexpr int DefaultClassDigitsInconsistent = 1029;
inline constexpr int EpochCodesFull = 1030;
inline constexpr int EpochRecordUndeclared = 1031;
// From 1032 to 1037 the pairs begin on the even number: given coordinates first, given heights on
// the odd one after it.
inline constexpr int GivenCoordinatesEpochUndeclared = 1032;
inline constexpr int GivenHeightsEpochUndeclared = 1033;
inline constexpr int GivenCoordinatesEpochUnobserved = 1034;
inline constexpr int GivenHeightsEpochUnobserved = 1035;
inline constexpr int GivenCoordinatesEpochUnknown = 1036;
inline constexpr int GivenHeightsEpochUnknown = 1037;
inline constexpr int GridToGeographicNoConvergence = 1040;
inline constexpr int TooManyUnknownsForStore = 1041;
inline constexpr int JobInputWrittenByRun = 1050;
inline constexpr int WorkFileNotWritten = 1051;
inline constexpr int JobWithoutPointsOrObservations = 1100;
inline constexpr int JobWithoutParts = 1101;
inline constexpr int UnknownRejectedPlan = 1102;
inline constexpr int RelativeEllipsePairNotComputable = 1103;
inline constexpr int RelativeRectanglePairNotComputable = 1104;
inline constexpr int AffineGroupDegenerate = 1105;
inline constexpr int ElevationAngleNotTransferable = 1106;
inline constexpr int VarianceFactorNotDetermined = 1107;
inline constexpr int ListATooManyUnknowns = 1108;
inline constexpr int RobustSweepsNotConverged = 1110;
inline constexpr int ClipThresholdStillRaised = 1111;
inline constexpr int RobustCandidateRepeats = 1112;
inline constexpr int RobustPlanInPreAnalysis = 1113;
inline constexpr int PointCardNameBlankInPreAnalysis = 1114;
inline constexpr int NoHeightObservation = 1200;
inline constexpr int HeightDifferenceWithoutSigma = 1201;
// The names ending in Alti from here to 1212 are their counterparts' numbers plus 100: 1102 and
// 1202, 1107 and 1207, 1110 to 1112 and 1210 to 1212. The rule stops there, because 1213 is taken:
// 1113 answers to 1216 and 1114 to 1217.
inline constexpr int UnknownRejectedAlti = 1202;
inline constexpr int HeightPairNotUnknowns = 1203;
inline constexpr int HeightRectanglePairNotUnknowns = 1204;
inline constexpr int VarianceFactorNotDeterminedAlti = 1207;
inline constexpr int RobustCyclesNotConvergedAlti = 1210;
inline constexpr int ClipThresholdStillRaisedAlti = 1211;
inline constexpr int RobustCandidateRepeatsAlti = 1212;
inline constexpr int HeightPartAfterPendingMessage = 1213;
inline constexpr int SessionTiltXLarge = 1214;
inline constexpr int SessionTiltYLarge = 1215;
inline constexpr int RobustAltiInPreAnalysis = 1216;
inline constexpr int HeightCardNameBlankInPreAnalysis = 1217;
}  // namespace msg

// Context kinds of ERRMSG (what the message shows beside its number).
namespace kind {
// raiseMessage tests these values as plain numbers in its switch, so a kind changed here must be
// changed there too. A value without a case, such as 6, is counted but not shown. Both arguments
// of ERRMSG are int, so exchanging them compiles and has that same silent result.
inline constexpr int Number = 1;             // the context number (I4)
inline constexpr int ControlCard = 2;        // context number, card point key, card line (control cards)
// The key has 14 characters in MessageContext, but A8 writes only its first 8.
inline constexpr int CardPoint = 3;          // context number, card point key
inline constexpr int PointCard = 4;          // context number, card point key, card line (point cards)
inline constexpr int PreparedText = 5;       // the prepared text
// Gives the same text as Number, through a shared case.
inline constexpr int NumberAfterLoop = 11;   // the context number, raised after a loop
inline constexpr int FileRecord = 12;        // record point key, file context
inline constexpr int Blank = 13;             // nothing beside the number
inline constexpr int MeasurementRecord = 14; // record code, record point key, file context
// The number given to ERRMSG is dropped in favour of -1, so it appears nowhere in the output.
inline constexpr int FileContext = 15;       // the file context; the message goes out as number -1
}  // namespace kind

}  // namespace zelo
