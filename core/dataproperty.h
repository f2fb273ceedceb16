#pragma once
// Descriptions of editable properties. A CDataProperty is a text-mode pack
// whose attribute keys ("Category", "Name", "Text", "Property", "Value",
// "Validator", "IsReadOnly", "PlaceHolder", "Icon", "SpecialValueText",
// "IncludeSlider", "Range", "IncludeSpinbox", "IsInt", "PossibleValues",
// "IsHiddenData", "IsVisible") describe one property and its editor. A
// CDataPropertyPack is a page: a pack with an ordered list of descriptions,
// looked up by "Name".
//
// Editor codes of "Property": 0 line edit, 1 label, 2 colour, 3 font,
// 4 choice, 5 line edit with icon button, 6 button, 7 check box, 8 whole
// number with optional slider, 9 slider, 10 minimum and maximum, 11 and 12
// label only (absent means 12).

#include "core/datapack.h"

class CDataProperty : public CDataPack
{
public:
    // An empty description in text mode.
    CDataProperty();
    // General: any editor code with the value's text form.
    CDataProperty(const QString& sCategory, const QString& sName, const QString& sText, int nCode,
                  const QString& sValue);
    // Button (code 6) showing the icon resource.
    CDataProperty(const QString& sCategory, const QString& sName, const QString& sText, const QString& sIcon);
    // Line edit (code 0).
    CDataProperty(const QString& sCategory, const QString& sName, const QString& sText, bool bReadOnly,
                  const QString& sPlaceHolder, const QString& sValue, qint64 nValidator);
    // Line edit with an icon button (code 5).
    CDataProperty(const QString& sCategory, const QString& sName, const QString& sText, const QString& sPlaceHolder,
                  const QString& sIcon, const QString& sValue, bool bReadOnly, qint64 nValidator);
    // Whole number with optional slider (code 8).
    CDataProperty(const QString& sCategory, const QString& sName, const QString& sText, const QPoint& qRange,
                  const QString& sSpecialValueText, const QString& sValue, bool bIncludeSlider);
    // Minimum and maximum (code 10).
    CDataProperty(const QString& sCategory, const QString& sName, const QString& sText, const QPointF& qRange,
                  const QPointF& qValue, bool bIsInt, bool bIncludeSpinbox);
    // Slider (code 9).
    CDataProperty(const QString& sCategory, const QString& sName, const QString& sText, const QPointF& qRange,
                  double dValue, bool bIsInt);
    // Choice (code 4); the value is the index of the chosen entry as text.
    CDataProperty(const QString& sCategory, const QString& sName, const QString& sText,
                  const QStringList& qPossibleValues, const QString& sValue);
    ~CDataProperty() override;

private:
    void Begin(const QString& sCategory, const QString& sName, const QString& sText, int nCode);
};

class CDataPropertyPack : public CDataProperty
{
public:
    CDataPropertyPack();
    CDataPropertyPack(const CDataPropertyPack& o);
    ~CDataPropertyPack() override;
    // The pack part, then copies of the other's descriptions.
    CDataPropertyPack& operator=(const CDataPropertyPack& o);

    QByteArray Serialize() const override;
    // Overwrites the descriptions this page holds with the stored ones of the
    // same name; stored descriptions of other names are dropped. A stored
    // icon that is not a ":/" resource is not taken.
    bool Deserialize(QByteArray& qData, double dVersion) override;

    // Replaces the description of the same name in place, or appends it.
    virtual void SetProperty(const CDataProperty& qProperty);
    // An action property (codes 5 and 6) of this page was pressed.
    virtual void TriggerPropertyAction(const QString& sName);
    // The named property's attribute changed.
    virtual void SetPropertyParameter(const QString& sName, const QString& sKey);

    // The first description with that "Name"; an empty description when none
    // carries it (what is written into that one is dropped).
    const CDataProperty& GetProperty(const QString& sName) const;
    CDataProperty& GetProperty(const QString& sName);
    int GetPropertyCount() const { return m_qProperties.size(); }
    // Property groups and their icons, in order of first registration; a
    // category registered again takes the new icon.
    void RegisterCategory(const QString& sCategory, const QString& sIcon);
    QStringList GetCategories() const { return m_qCategories; }
    QString GetCategoryIcon(const QString& sCategory) const;
    const CDataProperty& GetPropertyAt(int nIndex) const { return m_qProperties.at(nIndex); }

    QString GetPropertyString(const QString& sName, const QString& sDefault) const;
    qint64 GetPropertyInt(const QString& sName, qint64 nDefault) const;
    double GetPropertyDouble(const QString& sName, double dDefault) const;
    bool GetPropertyBool(const QString& sName, bool bDefault) const;
    DVector3D GetPropertyDVector3D(const QString& sName, const DVector3D& dDefault) const;

    // Write "Value" (or "IsVisible") and call SetPropertyParameter when the
    // stored value moved.
    void SetPropertyString(const QString& sName, const QString& sValue);
    void SetPropertyInt(const QString& sName, qint64 nValue);
    void SetPropertyDouble(const QString& sName, double dValue);
    void SetPropertyPointF(const QString& sName, const QPointF& qValue);
    // Default (999999, 999999, 999999).
    void SetPropertyDVector3D(const QString& sName, const DVector3D& dValue);
    void SetPropertyVisible(const QString& sName, bool bVisible);

protected:
    int IndexOfProperty(const QString& sName) const;
    // Takes the other page's descriptions, their name table and categories
    // (shared until either side changes them); the pack part is kept. Pages
    // that always start with the same hundreds of descriptions copy them
    // from one prototype instead of building each.
    void CopyPropertiesFrom(const CDataPropertyPack& o);

    mutable CDataProperty m_EmptyProperty;
    QVector<CDataProperty> m_qProperties;
    // The position of the first description of each "Name": a filter page
    // holds hundreds, and every SetProperty looks its name up. Rebuilt after
    // a description was handed out for writing (its name may have changed).
    mutable QHash<QString, int> m_qNamePositions;
    mutable bool m_bNamePositionsValid = false;
    QStringList m_qCategories;
    QStringList m_qCategoryIcons;
};

// Whether a stored icon path may be used: only embedded ":/" resources.
bool IsResourceIconPath(const QString& sPath);
