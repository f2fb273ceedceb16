#pragma once
// The transparency dialog of the Analyze tool bar: a slider and a spin box
// in percent (0 opaque) that follow each other; every slider move is handed
// on at once through SignalTransparencyChanged. Tests and batch runs drive
// it through SetRunHook instead of a nested event loop.

#include <QDialog>

#include <functional>

namespace Ui {
class CTransparencyDialog;
}

class CTransparencyDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CTransparencyDialog(int nTransparency, QWidget* pParent = nullptr);
    ~CTransparencyDialog() override;

    using RunHook = std::function<int(CTransparencyDialog&)>;
    static void SetRunHook(const RunHook& fHook);
    // The hook when one is set, else the modal run.
    int Run();

    int GetTransparency() const;
    // Moves the slider as the user would.
    void SetTransparency(int nTransparency);

signals:
    void SignalTransparencyChanged(int nTransparency);

private:
    Ui::CTransparencyDialog* m_pUi;
};
