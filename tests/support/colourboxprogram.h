#pragma once
#include "core/geometry.h"
#include "support/windowpixels.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>

// The gfortran program that writes the window tests' coloured box: one block
// of 6 x 5 x 3 nodes, x = i - 1, y = j - 1, z = (k - 1) / 2, double
// precision, framed records, native order. "box.q": the density grows with
// x, the pressure with y, the speed w with z; "flipped.q": the density falls
// with x; "cold.q": as flipped, with no pressure on the row j = 5 (its energy
// is negative). The grid is "box.xyz".
inline const char* ColourBoxProgram()
{
    return R"(
program gen
  implicit none
  integer, parameter :: ni = 6, nj = 5, nk = 3
  real(8) :: x(ni, nj, nk), y(ni, nj, nk), z(ni, nj, nk), q(ni, nj, nk, 5)
  real(8) :: r, u, v, w
  integer :: i, j, k
  do k = 1, nk
    do j = 1, nj
      do i = 1, ni
        x(i, j, k) = dble(i - 1)
        y(i, j, k) = dble(j - 1)
        z(i, j, k) = 0.5d0 * (k - 1)
        r = 1.0d0 + 0.2d0 * x(i, j, k)
        u = 0.3d0 + 0.1d0 * y(i, j, k)
        v = 0.05d0 * x(i, j, k)
        w = 0.1d0 + 0.2d0 * z(i, j, k)
        q(i, j, k, 1) = r
        q(i, j, k, 2) = r * u
        q(i, j, k, 3) = r * v
        q(i, j, k, 4) = r * w
        q(i, j, k, 5) = 2.5d0 + 0.5d0 * y(i, j, k) + 0.5d0 * r * (u * u + v * v + w * w)
      end do
    end do
  end do
  call writeq('box.q', q)
  ! The density falling with x instead.
  q(:, :, :, 1) = 3.0d0 - q(:, :, :, 1)
  call writeq('flipped.q', q)
  ! No pressure on the row j = 5: the energy there is negative.
  q(:, :, :, 1) = 3.0d0 - q(:, :, :, 1)
  q(:, 5, :, 5) = -1.0d0
  call writeq('cold.q', q)
  call writexyz('box.xyz', x, y, z)
)";
}

// Where the program puts node (i, j, k) of the box (counted from 1).
inline DVector3D ColourBoxNode(int i, int j, int k)
{
    return DVector3D(i - 1, j - 1, 0.5 * (k - 1));
}

// Whether the image of the active view shows the top face (k = 3) of the
// box, moved by the offset, at the nodes (i, j) in the colours the table
// gives the values fnValue(i, j) on the range [lo, hi]; a failure warns
// "<sWhat> at node (i, j): found, expected".
inline bool ColourBoxTopShows(CMainWindow& qWindow, const QImage& qImage, const QList<QPoint>& qNodes,
                              const std::function<double(int, int)>& fnValue, double lo, double hi,
                              const QString& sWhat, int nTable = 17, const DVector3D& dOffset = DVector3D())
{
    for (const QPoint& ij : qNodes) {
        const double v = fnValue(ij.x(), ij.y());
        const QPoint qPoint = WindowPixels::Project(qWindow, ColourBoxNode(ij.x(), ij.y(), 3) + dOffset);
        const QColor qExpected = WindowPixels::ColormapColor(v, lo, hi, nTable);
        if (!WindowPixels::NearAround(qImage, qPoint, qExpected, 1, 6)) {
            qWarning("%s at node (%d, %d): %s, expected %s", qPrintable(sWhat), ij.x(), ij.y(),
                     qPrintable(WindowPixels::Text(qImage.pixel(qPoint))), qPrintable(WindowPixels::Text(qExpected.rgb())));
            return false;
        }
    }
    return true;
}
