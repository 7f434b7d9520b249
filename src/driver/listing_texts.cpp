/*
 * Holds the listing-text table, built at the first call and shared afterwards.
 */
#include "driver/listing_texts.h"

namespace zelo {

ListingTextTable& listingTexts() {
    static ListingTextTable table;
    return table;
}

}  // namespace zelo
