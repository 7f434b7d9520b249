// The observation listings in the XML result file: planimetricAbriss and
// altimetricAbriss with their a-priori mean errors (meanErrors), the stations
// with their targets and observations (station, target, obs), the parameters
// of GPS sessions and affine blocks (transParam, affineParam) and the
// statistics of the standardised residuals (statistics).
//
// Every value is taken left-adjusted and trimmed and a blank value is written
// as an empty attribute, except where a writer says otherwise (zi, wi). An
// optional argument (OptionalText) is written exactly when it is passed: a
// passed blank value gives name="", std::nullopt leaves the attribute out.
//
// Containers opened and closed by separate calls keep their open flags of
// XmlResultFile; one meanErrors flag serves both listings. A station writer
// ends the listing's station that is still open, a target writer its target;
// neither ends an open element of the other kind, so the listing ends a
// target (XMLTGTC) before it starts the next station or ends the station.
#pragma once

#include <string_view>

#include "xmlout/xml_writer.h"

namespace zelo {

// ----- the two listings ---------------------------------------------------

void XMLPABRO();  // starts planimetricAbriss
void XMLPABRC();  // ends planimetricAbriss
void XMLAABRO();  // starts altimetricAbriss
void XMLAABRC();  // ends altimetricAbriss

// ----- a-priori mean errors --------------------------------------------------

// Start meanErrors unless its flag is set, and set the flag. XMLMERPO is the
// planimetric listing's (which opens the container through its first
// meanError instead), XMLMERAO the altimetric listing's.
void XMLMERPO();
void XMLMERAO();
// End meanErrors when its flag is set, and clear the flag.
void XMLMERPC();
void XMLMERAC();

// The planimetric meanError elements; each starts meanErrors first when its
// flag is clear. The type attribute is the writer's own literal.
// meanError type="distance" name group centeringErr a b c me1km
void XMLMEDIS(std::string_view name, std::string_view group, std::string_view centeringErr, std::string_view a,
              std::string_view b, std::string_view c, std::string_view me1km);
// meanError type="direction" name group centeringErr a me1km
void XMLMEDIR(std::string_view name, std::string_view group, std::string_view centeringErr, std::string_view a,
              std::string_view me1km);
// meanError type="azimuth" name group centeringErr a me1km
void XMLMEAZI(std::string_view name, std::string_view group, std::string_view centeringErr, std::string_view a,
              std::string_view me1km);
// meanError type="coordinate" name a
void XMLMEKOO(std::string_view name, std::string_view a);

// The altimetric meanError element: type meanErrorDist meanErrorVertical
// meanErrorIHSH meanErrorRefraction (the listing passes the type).
void XMLMEALT(std::string_view type, std::string_view meanErrorDist, std::string_view meanErrorVertical,
              std::string_view meanErrorIHSH, std::string_view meanErrorRefraction);

// An element of the given name (used as passed) holding the text,
// left-adjusted and trimmed.
void XMLTXT(std::string_view element, std::string_view text);

// ----- stations, targets, observations ------------------------------------------

// Ends the listing's station that is still open, then starts station with
// obsType name and each optional attribute that is passed, in this order;
// sets the station flag.
void XMLSTATO(std::string_view obsType, std::string_view name, OptionalText type = std::nullopt,
              OptionalText newPoint = std::nullopt, OptionalText value = std::nullopt,
              OptionalText fbuch = std::nullopt, OptionalText verdat = std::nullopt,
              OptionalText weather = std::nullopt, OptionalText correction = std::nullopt,
              OptionalText meanError = std::nullopt);
// Ends the station when its flag is set, and clears the flag.
void XMLSTATC();

// Ends the listing's target that is still open, then starts target with name
// type newPoint and each optional attribute that is passed; sets the target
// flag.
void XMLTGTO(std::string_view name, std::string_view type, std::string_view newPoint,
             OptionalText fbuch = std::nullopt, OptionalText verdat = std::nullopt,
             OptionalText weather = std::nullopt);
// Ends the target when its flag is set, and clears the flag.
void XMLTGTC();

// The planimetric obs element: obsNr target type newPoint value mutualObs
// group [corr] improv meanErrApriori zi nabla_rzi robustTag wi gi_rgi
// [coordAzi] [coordDist] [lateralErr]; corr is passed after coordDist. zi
// gets "0" appended to its trimmed text (a blank zi gives "0"); a blank wi is
// written as "indet".
void XMLOBSP(std::string_view obsNr, std::string_view target, std::string_view type, std::string_view newPoint,
             std::string_view value, std::string_view mutualObs, std::string_view group, std::string_view improv,
             std::string_view meanErrApriori, std::string_view zi, std::string_view nabla_rzi,
             std::string_view robustTag, std::string_view wi, std::string_view gi_rgi,
             OptionalText coordAzi = std::nullopt, OptionalText coordDist = std::nullopt,
             OptionalText corr = std::nullopt, OptionalText lateralErr = std::nullopt);

// The altimetric obs element: obsNr target type newPoint value [control]
// improv meanErrApriori zi nabla_rzi robustTag wi gi_rgi coordDist
// [heightAngle] [reduction] [instrumentHeight] [signalHeight] date; control
// is passed last, and the sixth argument is accepted and not written. zi gets
// "0" appended as in XMLOBSP; a blank wi is written as an empty value.
void XMLOBSA(std::string_view obsNr, std::string_view target, std::string_view type, std::string_view newPoint,
             std::string_view value, std::string_view notWritten, std::string_view improv,
             std::string_view meanErrApriori, std::string_view zi, std::string_view nabla_rzi,
             std::string_view robustTag, std::string_view wi, std::string_view gi_rgi, std::string_view coordDist,
             std::string_view date, OptionalText heightAngle = std::nullopt, OptionalText reduction = std::nullopt,
             OptionalText instrumentHeight = std::nullopt, OptionalText signalHeight = std::nullopt,
             OptionalText control = std::nullopt);

// ----- parameters of GPS sessions and affine blocks ------------------------------

// transParam sessID holding dy, dx, rot and scale (each value err number) and
// centerOfGravity localY localX globalY globalX quotient; the centre texts
// are passed in the order localY, globalY, localX, globalX.
void XMLTRPP(std::string_view dyValue, std::string_view dyErr, std::string_view dyNumber, std::string_view dxValue,
             std::string_view dxErr, std::string_view dxNumber, std::string_view rotValue, std::string_view rotErr,
             std::string_view rotNumber, std::string_view scaleValue, std::string_view scaleErr,
             std::string_view scaleNumber, std::string_view localY, std::string_view globalY,
             std::string_view localX, std::string_view globalX, std::string_view quotient,
             std::string_view sessID);

// transParam sessID holding dh, rx, ry and scale (each value err number).
void XMLTRPA(std::string_view dhValue, std::string_view dhErr, std::string_view dhNumber, std::string_view rxValue,
             std::string_view rxErr, std::string_view rxNumber, std::string_view ryValue, std::string_view ryErr,
             std::string_view ryNumber, std::string_view scaleValue, std::string_view scaleErr,
             std::string_view scaleNumber, std::string_view sessID);

// affineParam group holding dy, dx, roty, rotx, scaley and scalex (each value
// err) and deformation aDir aValue bValue maxDefDir.
void XMLAFFP(std::string_view group, std::string_view dyValue, std::string_view dyErr, std::string_view dxValue,
             std::string_view dxErr, std::string_view rotyValue, std::string_view rotyErr,
             std::string_view rotxValue, std::string_view rotxErr, std::string_view scaleyValue,
             std::string_view scaleyErr, std::string_view scalexValue, std::string_view scalexErr,
             std::string_view aDir, std::string_view aValue, std::string_view bValue, std::string_view maxDefDir);

// ----- statistics ----------------------------------------------------------------

// Start statistics with type="planimetric" or type="altimetric" and set its
// flag, without testing it.
void XMLSTTPO();
void XMLSTTAO();
// Ends statistics when its flag is set, and clears the flag.
void XMLSTTC();

// biggestWi count biggerThan biggestValue biggestValueAT [biggestValueDet]
// [biggestValueDetAT].
void XMLBIGWI(std::string_view count, std::string_view biggerThan, std::string_view biggestValue,
              std::string_view biggestValueAT, OptionalText biggestValueDet = std::nullopt,
              OptionalText biggestValueDetAT = std::nullopt);

// Starts listWi and sets its flag, without testing it.
void XMLLWIO();
// Ends listWi when its flag is set, and clears the flag.
void XMLLWIC();
// wi rank obsNr type absWi, written only while listWi is open.
void XMLWI(std::string_view rank, std::string_view obsNr, std::string_view type, std::string_view absWi);

// With the third argument: characteristicsRobust displacementFactor (first)
// factorUncertainty (third) error2ndKind (second); without it:
// characteristics limitDetectableErrors (first) error2ndKind (second).
void XMLROBCH(std::string_view first, std::string_view error2ndKind, OptionalText third = std::nullopt);

}  // namespace zelo
