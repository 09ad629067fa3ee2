/*
 * Splits the leftover space on each axis evenly; a 101-wide client and a 32-wide icon give x = 35.
 */
#include "IconPlacement.h"

namespace {

int CentredOffset(int clientExtent, int iconExtent) { return (clientExtent - iconExtent + 1) / 2; }

}  // namespace

IconOrigin CentredIconOrigin(int clientWidth, int clientHeight, int iconWidth, int iconHeight) {
    return {CentredOffset(clientWidth, iconWidth), CentredOffset(clientHeight, iconHeight)};
}
