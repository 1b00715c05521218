/*
 * Translates the application's kind numbers into wire codes: three functions shift a range of
 * kinds by a fixed offset, with differing results outside it, and the last uses a table.
 */
#include "ApiKindCodes.h"

int averagingKindCode (int kind)
{
    if (kind >= 2 && kind <= 18)
        return kind - 1;
    return kind > 18 ? -1 : 0;
}

int smoothingKindCode (int kind)
{
    return kind >= 2 && kind <= 7 ? kind - 1 : -1;
}

int bandingKindCode (int kind)
{
    return kind >= 3 && kind <= 8 ? kind - 2 : 0;
}

int measurementTypeCode (int measurementKind)
{
    switch (measurementKind)
    {
        case 0:  return 1;    // spectrum
        case 1:  return 4;    // transfer function
        case 2:  return 3;    // spectrum average
        case 3:  return 12;   // transfer-function average
        default: return 0;
    }
}
