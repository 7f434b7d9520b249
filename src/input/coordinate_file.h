// The points of a job: the coordinate file that the run file's IF line
// names, in its plane ("$$PK") or geographic ("$$EL") form, the points of
// control cards 20 and 21, and the job's mean earth radius.
#pragma once

#include "input/point_table.h"
#include "runtime/text.h"

namespace zelo {

// The values of a card 20 or 21, as its value field reads them.
struct CardPointValues {
    double y = 0.0;  // 0.1 mm
    double x = 0.0;  // 0.1 mm
    double H = 0.0;  // 0.1 mm
    float undulation = 0.0f;
    Text<8> code;
    float eta = 0.0f;
    float xi = 0.0f;
};

// The name of a card point as its key: characters 1-8 of name in key
// characters 1-8; under the epoch rule ".d" in positions 7-8 moves to the
// start of the epoch part (positions 11-12).
Text<14> cardPointKey(const Text<14>& name, bool epochRule);

// Card 20: the origin, row 1, named `name`; its height becomes
// OriginHeight and row 1 keeps the height 0.
void storeOriginCard(PointTable& points, const Text<14>& name, const CardPointValues& v);

// Card 21: stores the point as row count+1 and counts it. With
// epochRule the characters ".d" in name positions 7-8 move to 11-12.
// A full table gives message 201 (the card is skipped, false); a point
// without undulation and deflections under a deflection mode gives 1007.
bool storePointCard(PointTable& points, int& count, const Text<14>& name, CardPointValues v,
                    bool epochRule);

// Reads the coordinate file named in RunFileNames on its unit into the
// rows behind those stored so far (plane form) or from row 1 (geographic
// form), and sets the table's count. Returns the point count; 0 after
// message 207.
int readCoordinateFile(PointTable& points, int rowsStored);

// The job's mean earth radius (0.1 mm) into points.MeanRadius, and the
// latitude it was computed at into points.MeanLatitude.
void computeMeanRadius(PointTable& points);

// The mean radius of "CH" and "LOC": 6378815.903647574 m.
inline constexpr double kSwissMeanRadius = 63788159036.47574;

}  // namespace zelo
