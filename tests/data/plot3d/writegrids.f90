! Writes every binary PLOT3D grid variant into the current folder, for the
! grid reader tests. Block b (1-based) of a file has (4 + b) x (2 + b) x (1 + b)
! points, k = 1 for 2-D files; point (i, j, k) of block b is
! x = i + 10 j + 100 k + 1000 b, y = -x / 2, z = x / 4; blanking values are 1.
! Names: v_<3|2>_<b|n>_<d|f>_<r|p>_<m|s>.x (dimensions, blanking, double or
! float, framed records or plain stream, multi- or single-block).
! The compiler flags choose integer width, record-marker width and byte order.
program writegrids
  implicit none
  integer :: nd, iblk, ireal, iacc, imulti
  character(len=32) :: fname
  character(len=10) :: acc
  do nd = 2, 3
    do iblk = 0, 1
      do ireal = 4, 8, 4
        do iacc = 0, 1
          do imulti = 0, 1
            if (iacc == 0) then
              acc = 'sequential'
            else
              acc = 'stream'
            end if
            write(fname, '(a,i1,a,a,a,a,a,a,a,a,a)') 'v_', nd, '_', &
              merge('b', 'n', iblk == 1), '_', merge('d', 'f', ireal == 8), '_', &
              merge('r', 'p', iacc == 0), '_', merge('m', 's', imulti == 1), '.x'
            if (ireal == 8) then
              call writed(trim(fname), trim(acc), nd, iblk, imulti)
            else
              call writef(trim(fname), trim(acc), nd, iblk, imulti)
            end if
          end do
        end do
      end do
    end do
  end do
contains
  subroutine header(fname, acc, nd, imulti, nb, ni, nj, nk)
    character(*), intent(in) :: fname, acc
    integer, intent(in) :: nd, imulti, nb
    integer, intent(out) :: ni(nb), nj(nb), nk(nb)
    integer :: b
    do b = 1, nb
      ni(b) = 4 + b
      nj(b) = 2 + b
      nk(b) = 1 + b
      if (nd == 2) nk(b) = 1
    end do
    open(10, file=fname, form='unformatted', access=acc, status='replace')
    if (imulti == 1) write(10) nb
    if (nd == 3) then
      write(10) (ni(b), nj(b), nk(b), b = 1, nb)
    else
      write(10) (ni(b), nj(b), b = 1, nb)
    end if
  end subroutine

  subroutine writed(fname, acc, nd, iblk, imulti)
    character(*), intent(in) :: fname, acc
    integer, intent(in) :: nd, iblk, imulti
    integer :: nb, b, i, j, k, n, m
    integer :: ni(2), nj(2), nk(2)
    real(8), allocatable :: x(:), y(:), z(:)
    integer, allocatable :: ib(:)
    nb = 1 + imulti
    call header(fname, acc, nd, imulti, nb, ni, nj, nk)
    do b = 1, nb
      n = ni(b) * nj(b) * nk(b)
      allocate(x(n), y(n), z(n), ib(n))
      m = 0
      do k = 1, nk(b)
        do j = 1, nj(b)
          do i = 1, ni(b)
            m = m + 1
            x(m) = i + 10 * j + 100 * k + 1000 * b
            y(m) = -x(m) / 2
            z(m) = x(m) / 4
            ib(m) = 1
          end do
        end do
      end do
      if (nd == 3 .and. iblk == 1) write(10) x, y, z, ib
      if (nd == 3 .and. iblk == 0) write(10) x, y, z
      if (nd == 2 .and. iblk == 1) write(10) x, y, ib
      if (nd == 2 .and. iblk == 0) write(10) x, y
      deallocate(x, y, z, ib)
    end do
    close(10)
  end subroutine

  subroutine writef(fname, acc, nd, iblk, imulti)
    character(*), intent(in) :: fname, acc
    integer, intent(in) :: nd, iblk, imulti
    integer :: nb, b, i, j, k, n, m
    integer :: ni(2), nj(2), nk(2)
    real(4), allocatable :: x(:), y(:), z(:)
    integer, allocatable :: ib(:)
    nb = 1 + imulti
    call header(fname, acc, nd, imulti, nb, ni, nj, nk)
    do b = 1, nb
      n = ni(b) * nj(b) * nk(b)
      allocate(x(n), y(n), z(n), ib(n))
      m = 0
      do k = 1, nk(b)
        do j = 1, nj(b)
          do i = 1, ni(b)
            m = m + 1
            x(m) = i + 10 * j + 100 * k + 1000 * b
            y(m) = -x(m) / 2
            z(m) = x(m) / 4
            ib(m) = 1
          end do
        end do
      end do
      if (nd == 3 .and. iblk == 1) write(10) x, y, z, ib
      if (nd == 3 .and. iblk == 0) write(10) x, y, z
      if (nd == 2 .and. iblk == 1) write(10) x, y, ib
      if (nd == 2 .and. iblk == 0) write(10) x, y
      deallocate(x, y, z, ib)
    end do
    close(10)
  end subroutine
end program
