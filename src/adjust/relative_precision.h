// The relative precision of the planimetric point pairs after the final
// pass: the error ellipse of the coordinate difference of each pair of the
// relative-ellipse list, and for each pair of the relative-rectangle list
// how far an undetected error of any observation could displace the second
// point relative to the first. Both go to the listing, to the XML result
// file and to the per-pair tables.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "adjust/adjustment_tables.h"
#include "input/point_pairs.h"
#include "input/point_table.h"

namespace zelo {

struct RelativePrecisionInputs {
    std::span<const float> matrix;  // the cofactors after the final pass, position 1 at element 0
    const PointPairLists& pairs;
    const ListAPositions& positions;
    int nPts = 0;  // points with coordinate unknowns
    const PointTable& points;
    std::span<const int> eqIndex;
    std::span<const float> eqCoefCopy;
    std::span<const float> detectFactor;  // by equation row
    std::span<const int> rowFlag;         // by equation row; odd: skipped
    int rows = 0;                         // equation rows of the last pass
    float m0 = 0.0f;
    bool m0Valid = false;
    int mode = 4;  // program-version mode
    bool robust = false;
};

// The relative error ellipses of the card-50 pairs (nothing for an empty list).
void writeRelativeEllipses(const RelativePrecisionInputs& in, RelativePairResults& out);
// The relative rectangles of the card-60 pairs (nothing for an empty list).
void writeRelativeRectangles(const RelativePrecisionInputs& in, RelativePairResults& out);

// The relative ellipse of the coordinate difference of the points at list-A
// positions p1 and p2 (order immaterial): axes a, b (mm, times m0) and the
// azimuth of a (gon, -100 to +100).
struct RelativeEllipse {
    double a = 0.0, b = 0.0, theta = 0.0;
};
RelativeEllipse relativeEllipse(std::span<const float> matrix, int p1, int p2, float m0);

// The effect of an undetected error of each equation row on the coordinate
// difference of a point pair: the largest displacement na with its bearing
// azimuthA and row nrA, the largest component across it nb with its row
// nrB (rows negative when uncontrolled).
struct RelativeRectangle {
    float na = 0.0f, nb = 0.0f, azimuthA = 0.0f;
    int nrA = 0, nrB = 0;
};
// The rectangles of the pairs of list-A positions (first, second), every
// row's effects formed once for all pairs.
std::vector<RelativeRectangle> relativeRectangles(const RelativePrecisionInputs& in,
                                                  std::span<const std::array<int, 2>> pairs);

// The bearing (gon, 0 to 400) of the displacement (dy, dx), with the single
// precision factor 200/pi given.
float displacementBearing(float dy, float dx, float rho);

}  // namespace zelo
