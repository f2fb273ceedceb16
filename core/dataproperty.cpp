#include "core/dataproperty.h"

#include <QDataStream>

namespace {
const QPoint s_qUnsetPoint(999999, 999999);
const QPointF s_qUnsetPointF(999999, 999999);
} // namespace

bool IsResourceIconPath(const QString& sPath)
{
    return sPath.startsWith(QLatin1String(":/"));
}

CDataProperty::CDataProperty()
{
    SetStringMode(true);
}

void CDataProperty::Begin(const QString& sCategory, const QString& sName, const QString& sText, int nCode)
{
    SetStringMode(true);
    SetString("Category", sCategory, QString());
    SetString("Name", sName, QString());
    SetString("Text", sText, QString());
    SetInt("Property", nCode, 12);
}

CDataProperty::CDataProperty(const QString& sCategory, const QString& sName, const QString& sText, int nCode,
                             const QString& sValue)
{
    Begin(sCategory, sName, sText, nCode);
    SetString("Value", sValue, QString());
}

CDataProperty::CDataProperty(const QString& sCategory, const QString& sName, const QString& sText,
                             const QString& sIcon)
{
    Begin(sCategory, sName, sText, 6);
    SetString("Value", sIcon, QString());
}

CDataProperty::CDataProperty(const QString& sCategory, const QString& sName, const QString& sText, bool bReadOnly,
                             const QString& sPlaceHolder, const QString& sValue, qint64 nValidator)
{
    Begin(sCategory, sName, sText, 0);
    SetString("Value", sValue, QString());
    SetBool("IsReadOnly", bReadOnly, true);
    SetString("PlaceHolder", sPlaceHolder, QString());
    SetInt("Validator", nValidator, 999999);
}

CDataProperty::CDataProperty(const QString& sCategory, const QString& sName, const QString& sText,
                             const QString& sPlaceHolder, const QString& sIcon, const QString& sValue, bool bReadOnly,
                             qint64 nValidator)
{
    Begin(sCategory, sName, sText, 5);
    SetString("Value", sValue, QString());
    SetString("Icon", sIcon, QString());
    SetString("PlaceHolder", sPlaceHolder, QString());
    SetBool("IsReadOnly", bReadOnly, true);
    SetInt("Validator", nValidator, 999999);
}

CDataProperty::CDataProperty(const QString& sCategory, const QString& sName, const QString& sText,
                             const QPoint& qRange, const QString& sSpecialValueText, const QString& sValue,
                             bool bIncludeSlider)
{
    Begin(sCategory, sName, sText, 8);
    SetString("Value", sValue, QString());
    SetPoint("Range", qRange, s_qUnsetPoint);
    SetString("SpecialValueText", sSpecialValueText, QString());
    SetBool("IncludeSlider", bIncludeSlider, true);
}

CDataProperty::CDataProperty(const QString& sCategory, const QString& sName, const QString& sText,
                             const QPointF& qRange, const QPointF& qValue, bool bIsInt, bool bIncludeSpinbox)
{
    Begin(sCategory, sName, sText, 10);
    SetPointF("Value", qValue, s_qUnsetPointF);
    SetPointF("Range", qRange, s_qUnsetPointF);
    SetBool("IsInt", bIsInt, true);
    SetBool("IncludeSpinbox", bIncludeSpinbox, true);
}

CDataProperty::CDataProperty(const QString& sCategory, const QString& sName, const QString& sText,
                             const QPointF& qRange, double dValue, bool bIsInt)
{
    Begin(sCategory, sName, sText, 9);
    SetDouble("Value", dValue, 999999);
    SetPointF("Range", qRange, s_qUnsetPointF);
    SetBool("IsInt", bIsInt, true);
}

CDataProperty::CDataProperty(const QString& sCategory, const QString& sName, const QString& sText,
                             const QStringList& qPossibleValues, const QString& sValue)
{
    Begin(sCategory, sName, sText, 4);
    SetString("Value", sValue, QString());
    SetStringList("PossibleValues", qPossibleValues, QStringList());
}

CDataProperty::~CDataProperty() = default;

CDataPropertyPack::CDataPropertyPack() = default;

CDataPropertyPack::CDataPropertyPack(const CDataPropertyPack& o)
    : CDataProperty(o)
    , m_qProperties(o.m_qProperties)
    , m_qNamePositions(o.m_qNamePositions)
    , m_bNamePositionsValid(o.m_bNamePositionsValid)
    , m_qCategories(o.m_qCategories)
    , m_qCategoryIcons(o.m_qCategoryIcons)
{
}

CDataPropertyPack::~CDataPropertyPack() = default;

CDataPropertyPack& CDataPropertyPack::operator=(const CDataPropertyPack& o)
{
    if (this != &o) {
        CDataPack::operator=(o);
        m_qProperties = o.m_qProperties;
        m_qCategories = o.m_qCategories;
        m_qCategoryIcons = o.m_qCategoryIcons;
        m_qNamePositions = o.m_qNamePositions;
        m_bNamePositionsValid = o.m_bNamePositionsValid;
    }
    return *this;
}

void CDataPropertyPack::CopyPropertiesFrom(const CDataPropertyPack& o)
{
    if (this == &o)
        return;
    m_qProperties = o.m_qProperties;
    m_qCategories = o.m_qCategories;
    m_qCategoryIcons = o.m_qCategoryIcons;
    m_bNamePositionsValid = o.m_bNamePositionsValid;
    if (m_bNamePositionsValid)
        m_qNamePositions = o.m_qNamePositions;
}

QByteArray CDataPropertyPack::Serialize() const
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    s << CDataPack::Serialize() << qint64(m_qProperties.size());
    for (const CDataProperty& qProperty : m_qProperties)
        s << qProperty.Serialize();
    return qData;
}

bool CDataPropertyPack::Deserialize(QByteArray& qData, double dVersion)
{
    QDataStream s(qData);
    QByteArray qPack;
    s >> qPack;
    if (!CDataPack::Deserialize(qPack, dVersion))
        return false;
    qint64 nCount = 0;
    s >> nCount;
    for (qint64 i = 0; i < nCount && s.status() == QDataStream::Ok; ++i) {
        QByteArray qBytes;
        s >> qBytes;
        if (s.status() != QDataStream::Ok)
            break;
        CDataProperty qStored;
        if (!qStored.Deserialize(qBytes, dVersion))
            continue;
        const int nIndex = IndexOfProperty(qStored.GetString("Name", QString()));
        if (nIndex < 0)
            continue;
        CDataProperty& qOwn = m_qProperties[nIndex];
        // Icons come from the program's own resources only; a path into the
        // file system read back from a file keeps the page's own icon.
        if (!IsResourceIconPath(qStored.GetString("Icon", QString())))
            qStored.SetString("Icon", qOwn.GetString("Icon", QString()), QString());
        if (qStored.GetInt("Property", 12) == 6 && !IsResourceIconPath(qStored.GetString("Value", QString())))
            qStored.SetString("Value", qOwn.GetString("Value", QString()), QString());
        qOwn = qStored;
    }
    return true;
}

void CDataPropertyPack::SetProperty(const CDataProperty& qProperty)
{
    const QString sName = qProperty.GetString("Name", QString());
    const int nIndex = IndexOfProperty(sName);
    if (nIndex >= 0) {
        m_qProperties[nIndex] = qProperty;
    } else {
        m_qProperties.append(qProperty);
        m_qNamePositions.insert(sName, m_qProperties.size() - 1);
    }
}

void CDataPropertyPack::RegisterCategory(const QString& sCategory, const QString& sIcon)
{
    const int nIndex = m_qCategories.indexOf(sCategory);
    if (nIndex >= 0) {
        m_qCategoryIcons[nIndex] = sIcon;
        return;
    }
    m_qCategories.append(sCategory);
    m_qCategoryIcons.append(sIcon);
}

QString CDataPropertyPack::GetCategoryIcon(const QString& sCategory) const
{
    const int nIndex = m_qCategories.indexOf(sCategory);
    return nIndex >= 0 ? m_qCategoryIcons.at(nIndex) : QString();
}

void CDataPropertyPack::TriggerPropertyAction(const QString&)
{
}

void CDataPropertyPack::SetPropertyParameter(const QString&, const QString&)
{
}

int CDataPropertyPack::IndexOfProperty(const QString& sName) const
{
    if (!m_bNamePositionsValid) {
        m_qNamePositions.clear();
        m_qNamePositions.reserve(m_qProperties.size());
        for (int i = m_qProperties.size() - 1; i >= 0; --i)
            m_qNamePositions.insert(m_qProperties[i].GetString("Name", QString()), i); // the first wins
        m_bNamePositionsValid = true;
    }
    return m_qNamePositions.value(sName, -1);
}

const CDataProperty& CDataPropertyPack::GetProperty(const QString& sName) const
{
    const int nIndex = IndexOfProperty(sName);
    if (nIndex >= 0)
        return m_qProperties[nIndex];
    m_EmptyProperty = CDataProperty();
    return m_EmptyProperty;
}

CDataProperty& CDataPropertyPack::GetProperty(const QString& sName)
{
    const int nIndex = IndexOfProperty(sName);
    if (nIndex >= 0) {
        m_bNamePositionsValid = false; // the caller may rename it
        return m_qProperties[nIndex];
    }
    m_EmptyProperty = CDataProperty();
    return m_EmptyProperty;
}

QString CDataPropertyPack::GetPropertyString(const QString& sName, const QString& sDefault) const
{
    return GetProperty(sName).GetString("Value", sDefault);
}

qint64 CDataPropertyPack::GetPropertyInt(const QString& sName, qint64 nDefault) const
{
    return GetProperty(sName).GetInt("Value", nDefault);
}

double CDataPropertyPack::GetPropertyDouble(const QString& sName, double dDefault) const
{
    return GetProperty(sName).GetDouble("Value", dDefault);
}

bool CDataPropertyPack::GetPropertyBool(const QString& sName, bool bDefault) const
{
    return GetProperty(sName).GetBool("Value", bDefault);
}

DVector3D CDataPropertyPack::GetPropertyDVector3D(const QString& sName, const DVector3D& dDefault) const
{
    return GetProperty(sName).GetDVector3D("Value", dDefault);
}

void CDataPropertyPack::SetPropertyString(const QString& sName, const QString& sValue)
{
    const int nIndex = IndexOfProperty(sName);
    if (nIndex < 0)
        return;
    CDataProperty& qProperty = m_qProperties[nIndex]; // only its value changes
    qProperty.SetString("Value", sValue, QString());
    if (qProperty.IsChanged())
        SetPropertyParameter(sName, "Value");
}

void CDataPropertyPack::SetPropertyInt(const QString& sName, qint64 nValue)
{
    const int nIndex = IndexOfProperty(sName);
    if (nIndex < 0)
        return;
    CDataProperty& qProperty = m_qProperties[nIndex]; // only its value changes
    qProperty.SetInt("Value", nValue, 999999);
    if (qProperty.IsChanged())
        SetPropertyParameter(sName, "Value");
}

void CDataPropertyPack::SetPropertyDouble(const QString& sName, double dValue)
{
    const int nIndex = IndexOfProperty(sName);
    if (nIndex < 0)
        return;
    CDataProperty& qProperty = m_qProperties[nIndex]; // only its value changes
    qProperty.SetDouble("Value", dValue, 999999);
    if (qProperty.IsChanged())
        SetPropertyParameter(sName, "Value");
}

void CDataPropertyPack::SetPropertyPointF(const QString& sName, const QPointF& qValue)
{
    const int nIndex = IndexOfProperty(sName);
    if (nIndex < 0)
        return;
    CDataProperty& qProperty = m_qProperties[nIndex]; // only its value changes
    qProperty.SetPointF("Value", qValue, s_qUnsetPointF);
    if (qProperty.IsChanged())
        SetPropertyParameter(sName, "Value");
}

void CDataPropertyPack::SetPropertyDVector3D(const QString& sName, const DVector3D& dValue)
{
    const int nIndex = IndexOfProperty(sName);
    if (nIndex < 0)
        return;
    CDataProperty& qProperty = m_qProperties[nIndex]; // only its value changes
    qProperty.SetDVector3D("Value", dValue, DVector3D(999999, 999999, 999999));
    if (qProperty.IsChanged())
        SetPropertyParameter(sName, "Value");
}

void CDataPropertyPack::SetPropertyVisible(const QString& sName, bool bVisible)
{
    const int nIndex = IndexOfProperty(sName);
    if (nIndex < 0)
        return;
    CDataProperty& qProperty = m_qProperties[nIndex]; // only its value changes
    qProperty.SetBool("IsVisible", bVisible, true);
    if (qProperty.IsChanged())
        SetPropertyParameter(sName, "IsVisible");
}
