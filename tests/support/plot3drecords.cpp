/*
 * Splits a Fortran sequential file into its records, then finds the Q block by record position or
 * the grid nodes by record size, and derives flow values from the conservative ones. Both block
 * readers go through Read, and FlowAt passes one node of a block to FlowQuantities. The block
 * readers report no error: a file that does not match gives an empty result.
 */
#include "support/plot3drecords.h"

#include <QFile>

#include <cmath>
#include <cstring>

namespace Plot3DRecords {

QByteArray WithQWriter(const char* szProgramBody)
{
    // The body must stop before its own "end program", because "contains" follows it directly. The
    // subroutines take ni, nj and nk from the enclosing program.
    return QByteArray(szProgramBody) + R"(
contains
  subroutine writeq(fname, q)
    character(*), intent(in) :: fname
    real(8), intent(in) :: q(ni, nj, nk, 5)
    open(11, file=fname, form='unformatted', access='sequential')
    write(11) 1
    write(11) ni, nj, nk
    write(11) 0.5d0, 2.0d0, 1.0d6, 0.0d0
    write(11) q
    close(11)
  end subroutine
  subroutine writexyz(fname, x, y, z)
    character(*), intent(in) :: fname
    real(8), intent(in) :: x(ni, nj, nk), y(ni, nj, nk), z(ni, nj, nk)
    open(10, file=fname, form='unformatted', access='sequential')
    write(10) 1
    write(10) ni, nj, nk
    write(10) x, y, z
    close(10)
  end subroutine
end program
)";
}

QVector<QByteArray> Read(const QString& sPath)
{
    QFile qFile(sPath);
    QVector<QByteArray> qRecords;
    if (!qFile.open(QIODevice::ReadOnly))
        return qRecords;
    const QByteArray q = qFile.readAll();
    qint64 n = 0;
    while (n + 4 <= q.size()) {
        qint32 nLength = 0;
        std::memcpy(&nLength, q.constData() + n, 4);
        // A record takes its length plus two 4-byte markers, so 80 bytes of data at offset 0 need
        // 88 in the file. The closing marker is stepped over without being compared.
        if (nLength < 0 || n + 8 + nLength > q.size())
            break;
        qRecords << q.mid(int(n + 4), nLength);
        n += 8 + qint64(nLength);
    }
    return qRecords;
}

SQBlock ReadQ(const QString& sPath)
{
    const QVector<QByteArray> qRecords = Read(sPath);
    SQBlock s;
    // The order is block count, node counts, flow conditions, values; the node counts are three
    // 4-byte integers, hence 12 bytes.
    if (qRecords.size() < 4 || qRecords[1].size() != 12)
        return {};
    qint32 d[3];
    std::memcpy(d, qRecords[1].constData(), sizeof d);
    if (d[0] < 1 || d[1] < 1 || d[2] < 1 || d[0] > 1000 || d[1] > 1000 || d[2] > 1000)
        return {};
    s.ni = d[0];
    s.nj = d[1];
    s.nk = d[2];
    const int n = s.Count();
    if (qRecords[3].size() != int(sizeof(double)) * 5 * n)
        return {};
    s.q = QVector<QVector<double>>(5, QVector<double>(n));
    // The variables lie one after another, each as n doubles: with n = 8, variable 2 starts at
    // byte 128.
    for (int v = 0; v < 5; ++v)
        std::memcpy(s.q[v].data(), qRecords[3].constData() + sizeof(double) * size_t(v) * size_t(n),
                    sizeof(double) * size_t(n));
    return s;
}

QMap<QString, double> FlowQuantities(double r, double ru, double rv, double rw, double re)
{
    QMap<QString, double> m;
    m["U"] = ru / r;
    m["V"] = rv / r;
    m["W"] = rw / r;
    m["Vmag"] = std::sqrt(ru * ru + rv * rv + rw * rw) / r;
    // Total energy less kinetic energy, times gamma - 1: r = 1, momentum (3, 4, 0) and re = 262.5
    // give 0.4 * (262.5 - 12.5) = 100. The temperature, sound speed and Mach number below each
    // build on the entry before, so their order matters.
    m["P[Q]"] = 0.4 * (re - 0.5 * (ru * ru + rv * rv + rw * rw) / r);
    m["T[Q]"] = m["P[Q]"] / (287.22 * r);
    m["C[Q]"] = std::sqrt(1.4 * 287.22 * m["T[Q]"]);
    m["M[Q]"] = m["Vmag"] / m["C[Q]"];
    return m;
}

QMap<QString, double> FlowAt(const SQBlock& sBlock, int nNode)
{
    const double r = sBlock.q[0][nNode], ru = sBlock.q[1][nNode], rv = sBlock.q[2][nNode],
                 rw = sBlock.q[3][nNode], re = sBlock.q[4][nNode];
    QMap<QString, double> m = FlowQuantities(r, ru, rv, rw, re);
    m["R"] = r;
    m["RU"] = ru;
    m["RV"] = rv;
    m["RW"] = rw;
    m["RE"] = re;
    return m;
}

QVector<DVector3D> ReadGridNodes(const QString& sPath, int nNodes)
{
    const int N = nNodes;
    QVector<DVector3D> qNodes;
    for (const QByteArray& q : Read(sPath)) {
        const int nSize = q.size();
        // Three coordinates a node, with or without a 4-byte blanking value: for N = 10, 240 or
        // 280 bytes mean doubles, 120 or 160 mean floats.
        const bool bDouble = nSize == 24 * N || nSize == 28 * N;
        if (!bDouble && nSize != 12 * N && nSize != 16 * N)
            continue;
        for (int n = 0; n < N; ++n) {
            double d[3];
            for (int c = 0; c < 3; ++c) {
                if (bDouble) {
                    // All x come first, then all y, then all z: with N = 10, y of node 3 is value
                    // 13.
                    std::memcpy(&d[c], q.constData() + sizeof(double) * size_t(c * N + n), sizeof(double));
                } else {
                    float f = 0;
                    std::memcpy(&f, q.constData() + sizeof(float) * size_t(c * N + n), sizeof(float));
                    d[c] = f;
                }
            }
            qNodes << DVector3D(d[0], d[1], d[2]);
        }
        break;
    }
    return qNodes;
}

} // namespace Plot3DRecords
