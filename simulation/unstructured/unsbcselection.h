#pragma once
// What the boundary-condition docks of the unstructured solvers share. A BC
// reference is (block item id, BC index); the item id is kept in 32 bits and
// widened back with sign extension when the block is looked up. The helpers
// read the common value of the chosen BCs, find the blocks an edit reaches
// (each chosen BC's block and the blocks linked with it, with the same BC
// index), and set and read the display transparency of the BC faces.

#include <QList>
#include <QPair>
#include <QString>

class CUnsBlock;
class ISelectable;
class ISimulation;
class QLabel;
class QPixmap;
class QWidget;

namespace UnsBCSelection {

using BCPair = QPair<int, int>;

// How the chosen BCs agree on a value.
enum Agreement_e { Common_e, Differ_e, Missing_e };

// The BC index of a BC face selectable; -1 for any other selectable.
qint64 BCIndexOf(const ISelectable* pSelectable);
// The block of the reference when it still holds the BC; null otherwise.
CUnsBlock* FindBCBlock(const ISimulation* pSimulation, const BCPair& qPair);
// Every block an edit of the chosen BCs writes, with the BC index to write:
// per reference the block alone, or all blocks of its link group, each
// only while it still holds the BC.
QList<QPair<CUnsBlock*, int>> LinkedTargets(const ISimulation* pSimulation, const QList<BCPair>& qSelection);

// The common value of an integer or double key "BC.<index>.<sName>" of the
// chosen BCs. Missing_e when a block or BC is gone (checked in order, so a
// difference met first wins); the value is that of the first BC otherwise.
// An empty selection or no simulation is Missing_e.
Agreement_e CommonInteger(const ISimulation* pSimulation, const QList<BCPair>& qSelection, const QString& sName,
                          qint64 nDefault, qint64& nValue);
Agreement_e CommonParameter(const ISimulation* pSimulation, const QList<BCPair>& qSelection, const QString& sName,
                            double& dValue);

// The first BC face of the first reference in the view; null for none.
ISelectable* FirstFace(qint64 nViewId, qint64 nSimulationId, const QList<BCPair>& qSelection);
// Gives every face of the chosen BCs in the view the opacity 100 - t
// percent, then redraws the view once and refreshes the docks.
void ApplyTransparency(qint64 nViewId, qint64 nSimulationId, const QList<BCPair>& qSelection, int nTransparency);
// The transparency in percent of the face's first own drawable, rounded
// with halves upward; 0 without a drawable. pColormap, when given and a
// drawable exists, receives the 18 x 18 preview of its colormap.
int FaceTransparency(const ISelectable* pFace, QPixmap* pColormap);

// The title text of the dock: "Boundary: <name>" for one BC whose block
// exists, a link "Multiple Selection" for several, else "Not Selected".
QString TitleText(const ISimulation* pSimulation, const QList<BCPair>& qSelection);
// The names of the chosen BCs whose block exists, in selection order.
QStringList BCNames(const ISimulation* pSimulation, const QList<BCPair>& qSelection);
// The title label: rich text with links the owner follows, a pointing hand,
// at least 200 x 20 pixels.
QLabel* NewTitleLabel(QWidget* pParent);

} // namespace UnsBCSelection
