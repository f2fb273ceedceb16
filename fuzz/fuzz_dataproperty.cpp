// Feeds arbitrary bytes to the property page reader, then checks that the
// page kept its own descriptions, took no icon outside the resources, and
// writes out and reads back to the same bytes.
#include "core/dataproperty.h"

#include <cstdint>
#include <cstdlib>

namespace {

CDataPropertyPack MakePage()
{
    CDataPropertyPack qPage;
    qPage.SetProperty(CDataProperty("g", "a", "A", false, "", "v", 2));
    qPage.SetProperty(CDataProperty("g", "b", "B", ":/Icons/go.png"));
    qPage.SetProperty(CDataProperty("g", "c", "C", "", ":/Icons/dir.png", "", true, 999999));
    return qPage;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QByteArray qInput(reinterpret_cast<const char*>(pData), int(nSize));
    CDataPropertyPack qPage = MakePage();
    qPage.Deserialize(qInput, 1.0);
    if (qPage.GetPropertyCount() != 3)
        std::abort();
    if (!IsResourceIconPath(qPage.GetProperty("c").GetString("Icon", ":/")))
        std::abort();
    if (!IsResourceIconPath(qPage.GetPropertyString("b", ":/")))
        std::abort();

    QByteArray qFirst = qPage.Serialize();
    CDataPropertyPack qAgain = MakePage();
    if (!qAgain.Deserialize(qFirst, 1.0))
        std::abort();
    if (qAgain.Serialize() != qFirst)
        std::abort();
    return 0;
}
