#include "core/nametables.h"

#include <QStringList>

const QStringList& GetColormapNames()
{
    static const QStringList s_qNames = {
        "NASA1", "NASA2", "HSV", "JET", "HOT", "RAINBOW", "BTY", "BTC", "ZEBRA",
        "RED", "GREEN", "BLUE", "GRAY", "Magma", "Inferno", "Plasma", "Viridis", "RGB LINEAR"};
    return s_qNames;
}
