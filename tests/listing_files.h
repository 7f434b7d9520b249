// The output files of a listing test in a scratch folder: the log (unit
// 30), the listing and the XML result file opened, and the English listing
// texts loaded from the home directory the build lays out.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "common/console.h"
#include "common/listing_texts.h"
#include "common/run_state.h"
#include "input/control_parameters.h"
#include "runtime/units.h"
#include "test_support.h"
#include "xmlout/xml_file.h"
#include "xmlout/xml_writer.h"

namespace zelo::test {

inline constexpr char kListingTextVersion[] = "2026.1.0 - WINDOWS/LINUX";

// Opens run.log, the listing on unit listingUnit and the XML file under
// the given names; the unit numbers and the XML state start afresh.
inline void openListingFiles(const ScratchDir& dir, int listingUnit, const std::string& listing,
                             const std::string& xml) {
    unitNumbers().reset();
    resetXmlResultFile();
    SETUNITS(false);
    ASSERT_EQ(units::open(30, {dir.file("run.log"), units::OpenStatus::Unknown, units::Action::Write}), 0);
    ASSERT_EQ(units::open(listingUnit, {dir.file(listing), units::OpenStatus::Unknown, units::Action::Write}), 0);
    Text<512> home(std::string(ZELO_BINARY_DIR) + "/share/zelo");
    ASSERT_TRUE(RDTEXTF(home, 0, 14, kListingTextVersion));
    XMLOPEN(dir.file(xml));
}

// Closes every unit and resets what openListingFiles and a listing set:
// the XML state, the unit numbers, the run state, the control parameters
// and the listing texts.
inline void closeListingFiles() {
    resetXmlResultFile();
    units::closeAll();
    unitNumbers().reset();
    runState().reset();
    controlParameters().reset();
    listingTexts().reset();
}

}  // namespace zelo::test
