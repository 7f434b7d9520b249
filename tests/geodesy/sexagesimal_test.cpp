// Degrees, minutes and seconds of an angle, against a table worked out in
// exact rational arithmetic (data/make_sexagesimal_cases.py), and the
// signed degrees fields.
#include "geodesy/angles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "runtime/format.h"

namespace zelo {
namespace {

TEST(SexagesimalTest, AgreesWithExactArithmetic) {
    std::ifstream in(std::string(ZELO_SOURCE_DIR) + "/tests/geodesy/data/sexagesimal_cases.txt");
    ASSERT_TRUE(in.good());
    int cases = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        // The degrees stay text because an int would lose the sign of "-0", which angles between
        // -1 and 0 degrees need.
        std::string radians, degrees, sec5, sec6;
        int minutes = 0;
        fields >> radians >> degrees >> minutes >> sec5 >> sec6;
        SCOPED_TRACE(line);
        const SexagesimalAngle a = toSexagesimal(std::stod(radians));
        EXPECT_EQ(signedDegreesText(a), degrees);
        EXPECT_EQ(a.minutes, minutes);
        if (sec5 != "-") {
            // Extraction strips blanks, so the expected text is padded on the left to the nine
            // columns of F9.5. It must not be longer than that, or the unsigned subtraction wraps.
            EXPECT_EQ(fmt::writeRecord("(F9.5)", {a.seconds}), std::string(9 - sec5.size(), ' ') + sec5);
        }
        if (sec6 != "-") {
            EXPECT_EQ(fmt::writeRecord("(F10.6)", {a.seconds}), std::string(10 - sec6.size(), ' ') + sec6);
        }
        ++cases;
    }
    // Without this check, a table that yields few or no cases would pass with next to nothing
    // compared.
    EXPECT_GT(cases, 3000);
}

TEST(SexagesimalTest, SignedDegreesFields) {
    struct Case {
        double radians;
        int width;
        const char* field;
    };
    // -0.5 rad is -28.65 degrees, shown as -28; -0.01 rad is -0.57 degrees, so a zero keeps its
    // sign. -171 needs four columns, hence the stars at width 3.
    const Case cases[] = {
        {-0.5, 6, "   -28"}, {-0.01, 6, "    -0"}, {0.01, 5, "    0"}, {-0.01, 5, "   -0"},
        {-3.0, 3, "***"},    {3.0, 3, "171"},     {-3.0, 4, "-171"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radians);
        EXPECT_EQ(signedDegreesField(toSexagesimal(c.radians), c.width), c.field);
    }
}

}  // namespace
}  // namespace zelo
