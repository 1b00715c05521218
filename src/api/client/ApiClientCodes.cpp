/*
 * Translates between engine kinds and wire codes with a range check and a fixed offset, so a value
 * outside the range yields a fixed fallback.
 */
#include "ApiClientCodes.h"

namespace ApiClientCodes
{
int averagingCodeOfKind (int kind)
{
    return kind >= 2 && kind <= 18 ? kind - 1 : 0;
}

int averagingKindOfCode (int code)
{
    // Kind 1 is sent as code 0, so 0 must come back as 1.
    if (code == 0)
        return 1;
    return code >= 1 && code <= 17 ? code + 1 : 0;
}

int smoothingCodeOfKind (int kind)
{
    return kind >= 2 && kind <= 7 ? kind - 1 : 0;
}

int smoothingKindOfCode (int code)
{
    return code >= 1 && code <= 6 ? code + 1 : 1;
}

int bandingCodeOfKind (int kind)
{
    return kind >= 3 && kind <= 8 ? kind - 2 : 0;
}

int bandingKindOfCode (int code)
{
    return code >= 1 && code <= 6 ? code + 2 : 0;
}

int measurementKindOfType (int type)
{
    switch (type)
    {
        case 1:  return 0;
        case 4:  return 1;
        case 3:  return 2;
        case 12: return 3;
        default: return -1;
    }
}
}
