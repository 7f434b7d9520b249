// The control cards of the run file: the head of each job (the optional IF
// and OF lines, the two title cards 00 and the control cards 01 to 24),
// read by RDCTLCARD into the control parameters, the group tables and, for
// a run file without an IF line, the point table.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/run_state.h"
#include "input/control_parameters.h"
#include "input/point_table.h"
#include "runtime/text.h"

namespace zelo {

// The card in hand. Its number, key and value are the message context's
// card number, card point key and card line (RunState), so a message about
// the card shows it without further setting.
struct CurrentCard {
    Text<104> line;  // the line as read

    int& number() { return runState().currentCard; }
    int number() const { return runState().currentCard; }
    Text<14>& key() { return runState().context.cardPointKey; }      // columns 3-10
    const Text<14>& key() const { return runState().context.cardPointKey; }
    Text<70>& value() { return runState().context.cardLine; }        // columns 11-80
    const Text<70>& value() const { return runState().context.cardLine; }

    // Columns first..last of the card (11 to 80 lie in the value).
    std::string_view columns(int first, int last) const;

    void reset();
};
CurrentCard& currentCard();

// The two title lines of a job as 20 words of 8 characters: line 1 in
// words 1-10, line 2 in words 11-20; element 0 unused.
struct JobTitle {
    std::array<Text<8>, 21> words;

    // Fills line 1 or 2 from the columns 3-80 of a title card: columns
    // 3-74 as nine words, 75-80 as the tenth (padded to 8).
    void setLine(int line, std::string_view columns3to80);
    void clearLine(int line);
    // The 80 characters of line 1 or 2.
    std::string line(int line) const;
    void reset() { words.fill(Text<8>()); }
};

// How the job's head names its points: 12 when it has an IF line (the
// coordinate file), else 8 (cards 20 and 21).
struct RunFileForm {
    static constexpr int kCards = 8;
    static constexpr int kCoordinateFile = 12;
    int value = kCards;
    bool fromCoordinateFile() const { return value == kCoordinateFile; }
    void reset() { value = kCards; }
};
RunFileForm& runFileForm();

// The status the run file sets when it ends inside the control cards.
inline constexpr int kJobStatusRunFileEnded = 5;

// Reads the head of one job from the run file (unit 15, already open),
// then the coordinate file that its IF line names, and computes the job's
// mean earth radius. Returns with the first card numbered 25 or more (or
// the card 22 to 24 that ended the cards) in CurrentCard; with
// CoordSystem "QQ" after an unknown coordinate-system code; jobStatus 5
// when the run file ended. False when the run file ended before the job's
// first card (there is no further job; the defaults are not set).
bool RDCTLCARD(JobTitle& title, ParameterGroupTable& parameterGroups,
               AccuracyGroupTable& accuracyGroups, PointTable& points, int& jobStatus);

}  // namespace zelo
