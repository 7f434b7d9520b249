// Steps of a job that the job loop takes around the readers and the
// adjustments: the header text, the listing texts of the job, the XML
// header, the reservation of the normal matrix.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "common/listing_texts.h"

namespace zelo {

struct JobTitle;
struct ControlParameters;

// The header text of the home directory: "HEADER.26", else "HEADER.23",
// else "HEADER.11" under home's TEXT folder.
std::string headerTextPath(std::string_view home, char separator, std::string_view suffix);

// Copies the first 62 lines of the header text into the listing. False when
// it cannot be opened (the line with the open status has been shown).
bool copyHeaderText(const std::string& path);

// The listing texts as they were last loaded: every job starts from them,
// so that one job's heading exchange does not carry into the next.
void rememberLoadedListingTexts();
void restoreLoadedListingTexts();

// Loads the listing texts of the job's listing language when it differs
// from the language loaded (afterwards every job loads again), keeping the
// heading exchange of the job's coordinate system in force. False when the
// texts cannot be loaded.
bool loadJobListingTexts(std::span<char> home, int listingLanguage, int& loadedLanguage,
                         const Text<10>& coordSystem);

// The job's date and time as the listing's first header line shows it:
// "27.12.2026 15:37".
std::string jobDateText(const std::array<int, 8>& dateTime);

// Fills the listing-text lines of the job: title words 1 to 5 and the date
// on line 1, the version and the program-variant text on line 2, "(CPU) "
// on line 95, and the page-eject character in front of every line that
// begins with "1 ".
void fillJobListingTexts(ListingTextTable& texts, const JobTitle& title, std::string_view date, int progVersion,
                         char pageEject);

// The twelve texts of the job's XML header, in the argument order of XMLHEAD.
std::array<std::string, 12> xmlHeadTexts(const ListingTextTable& texts, const JobTitle& title,
                                         const ControlParameters& cp, int variablePointsPosition,
                                         int variablePointsHeight);

// How the reservation of a job's normal matrix ended.
enum class MatrixReservation { Reserved, TooManyUnknowns, NotAllocated };

// The job's normal matrix of (u+1)(u+2)/2 elements for u unknowns: a job
// with more unknowns than the store holds raises message 1041 with the
// count as its context.
MatrixReservation reserveJobMatrix(long long unknowns, long long& size, int& startIndex);

}  // namespace zelo
