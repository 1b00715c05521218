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
