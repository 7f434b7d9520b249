// The distanceReduction element of the XML result file: one station element
// per station that the distance reduction treats, one target element per
// reduced distance, and the outgoing and incoming zenith-angle sightings
// used for it. Every value is taken left-adjusted and trimmed; a blank value
// is written as an empty attribute.
//
// The calling order per job: XMLDREDO; per station XMLDRSTA, then per
// reduced distance XMLDRTGO, XMLDROUT and XMLDRINC where the reduction has
// them, XMLDRTGC; at the end XMLDREDC. A station writer ends a station that
// is still open, a target writer a target that is still open; neither ends
// an open element of the other kind, so a target must be ended before the
// next station starts and before XMLDREDC, or the run stops on the
// mis-nested end.
#pragma once

#include <string_view>

namespace zelo {

// Starts distanceReduction, with mode="ELLIPSOID" only when the distances
// are reduced to the ellipsoid; sets the distanceReduction flag.
void XMLDREDO(bool toEllipsoid);

// Ends a distance-reduction station that is still open, then starts station
// with name type distgrp ih fbuch verdat weather; sets the station flag.
void XMLDRSTA(std::string_view name, std::string_view type, std::string_view distgrp, std::string_view ih,
              std::string_view fbuch, std::string_view verdat, std::string_view weather);

// Ends a distance-reduction target that is still open, then starts target
// with name type distobs distgrp ih ph distred hdiff kontr ed1mm (kontr,
// passed last, is written before ed1mm); sets the target flag.
void XMLDRTGO(std::string_view name, std::string_view type, std::string_view distobs, std::string_view distgrp,
              std::string_view ih, std::string_view ph, std::string_view distred, std::string_view hdiff,
              std::string_view ed1mm, std::string_view kontr);

// The empty elements outgoing (the sighting from the station) and incoming
// (the reverse sighting) with hw ih sh.
void XMLDROUT(std::string_view hw, std::string_view ih, std::string_view sh);
void XMLDRINC(std::string_view hw, std::string_view ih, std::string_view sh);

// Ends the target when its flag is set, and clears the flag.
void XMLDRTGC();

// Ends the station when its flag is set, then ends distanceReduction; clears
// both flags.
void XMLDREDC();

}  // namespace zelo
