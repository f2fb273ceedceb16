#pragma once
// The release notes in two tabs, new features and bug fixes, newest version
// first. The notes are blocks of lines: a version heading, then entries and
// sub-headings whose nesting is given by two or four leading blanks, a
// sub-heading ending with a colon.

#include <QDialog>
#include <QStringList>
#include <QVector>

class QTextEdit;

namespace Ui {
class CWhatsNew;
}

class CWhatsNew : public QDialog
{
    Q_OBJECT
public:
    explicit CWhatsNew(QWidget* pParent = nullptr);
    ~CWhatsNew() override;

    // Both views filled from the program's notes, each at its top, the
    // features tab shown.
    void FillReleaseNotes();
    // Appends one block: the heading bold with a colon, sub-headings bold
    // with at most two blanks, entries as dashes indented by zero, two or
    // four blanks.
    static void AppendReleaseNoteBlock(QTextEdit* pEdit, const QStringList& qBlock);
    // The blocks one after the other with one empty line between them, the
    // view at its top.
    static void FillReleaseNoteView(QTextEdit* pEdit, const QVector<QStringList>& qBlocks);
    // The blocks of the program's notes.
    static QVector<QStringList> FeatureNotes();
    static QVector<QStringList> BugFixNotes();

public slots:
    void on_m_pCloseB_clicked();

private:
    Ui::CWhatsNew* m_pUi;
};
