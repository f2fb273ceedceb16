! Writes PLOT3D solution files for the solution file tests. Every value
! encodes where it lies: 1000 * block + 100 * variable + point (block from 1,
! variable and point from 0); blanking integers are 7 * block + point; the
! Q header of a block is (block - 0.5, 1.5, 1.0e6, block + 1.5).
! Sequential files get the compiler's record markers (-frecord-marker=4|8),
! stream files none.
module gen
  implicit none
contains
  subroutine open_file(u, name, stream)
    integer, intent(in) :: u
    character(*), intent(in) :: name
    logical, intent(in) :: stream
    if (stream) then
      open(u, file=name, form='unformatted', access='stream', status='replace')
    else
      open(u, file=name, form='unformatted', access='sequential', status='replace')
    end if
  end subroutine

  ! 3-D Q file, 8-byte reals.
  subroutine q3(name, multi, stream, nb, id, jd, kd)
    character(*), intent(in) :: name
    logical, intent(in) :: multi, stream
    integer, intent(in) :: nb, id(nb), jd(nb), kd(nb)
    integer :: b, v, p, np, m
    real(8), allocatable :: q(:)
    call open_file(10, name, stream)
    if (multi) write(10) nb
    write(10) (id(m), jd(m), kd(m), m = 1, nb)
    do b = 1, nb
      np = id(b) * jd(b) * kd(b)
      write(10) b - 0.5d0, 1.5d0, 1.0d6, b + 1.5d0
      allocate(q(np * 5))
      do v = 0, 4
        do p = 0, np - 1
          q(v * np + p + 1) = 1000d0 * b + 100d0 * v + p
        end do
      end do
      write(10) q
      deallocate(q)
    end do
    close(10)
  end subroutine

  ! 2-D Q file, 4-byte reals.
  subroutine q2(name, multi, stream, nb, id, jd)
    character(*), intent(in) :: name
    logical, intent(in) :: multi, stream
    integer, intent(in) :: nb, id(nb), jd(nb)
    integer :: b, v, p, np, m
    real(4), allocatable :: q(:)
    call open_file(10, name, stream)
    if (multi) write(10) nb
    write(10) (id(m), jd(m), m = 1, nb)
    do b = 1, nb
      np = id(b) * jd(b)
      write(10) b - 0.5, 1.5, 1.0e6, b + 1.5
      allocate(q(np * 4))
      do v = 0, 3
        do p = 0, np - 1
          q(v * np + p + 1) = 1000.0 * b + 100.0 * v + p
        end do
      end do
      write(10) q
      deallocate(q)
    end do
    close(10)
  end subroutine

  ! 3-D function file, 8-byte reals, a variable count per block.
  subroutine f3(name, multi, stream, nb, id, jd, kd, nv)
    character(*), intent(in) :: name
    logical, intent(in) :: multi, stream
    integer, intent(in) :: nb, id(nb), jd(nb), kd(nb), nv(nb)
    integer :: b, v, p, np, m
    real(8), allocatable :: q(:)
    call open_file(10, name, stream)
    if (multi) write(10) nb
    write(10) (id(m), jd(m), kd(m), nv(m), m = 1, nb)
    do b = 1, nb
      np = id(b) * jd(b) * kd(b)
      allocate(q(np * nv(b)))
      do v = 0, nv(b) - 1
        do p = 0, np - 1
          q(v * np + p + 1) = 1000d0 * b + 100d0 * v + p
        end do
      end do
      write(10) q
      deallocate(q)
    end do
    close(10)
  end subroutine

  ! Grid file with blanking, 8-byte reals, 3-D (nd = 3) or 2-D (nd = 2).
  subroutine g(name, multi, stream, nd, nb, id, jd, kd)
    character(*), intent(in) :: name
    logical, intent(in) :: multi, stream
    integer, intent(in) :: nd, nb, id(nb), jd(nb), kd(nb)
    integer :: b, v, p, np, m
    real(8), allocatable :: x(:)
    integer, allocatable :: ib(:)
    call open_file(10, name, stream)
    if (multi) write(10) nb
    if (nd == 3) then
      write(10) (id(m), jd(m), kd(m), m = 1, nb)
    else
      write(10) (id(m), jd(m), m = 1, nb)
    end if
    do b = 1, nb
      np = id(b) * jd(b) * kd(b)
      allocate(x(np * nd), ib(np))
      do v = 0, nd - 1
        do p = 0, np - 1
          x(v * np + p + 1) = 1000d0 * b + 100d0 * v + p
        end do
      end do
      do p = 0, np - 1
        ib(p + 1) = 7 * b + p
      end do
      write(10) x, ib
      deallocate(x, ib)
    end do
    close(10)
  end subroutine
end module

program write_solution_files
  use gen
  implicit none
  character(len=16) :: suffix
  call get_command_argument(1, suffix)
  call q3('q48' // trim(suffix) // '.bin', .true., .false., 2, [3, 2], [4, 2], [2, 3])
  call q3('q49' // trim(suffix) // '.bin', .false., .false., 1, [5], [3], [2])
  call q3('q50' // trim(suffix) // '.bin', .true., .true., 2, [3, 2], [4, 2], [2, 3])
  call q3('q51' // trim(suffix) // '.bin', .false., .true., 1, [5], [3], [2])
  call f3('f52' // trim(suffix) // '.bin', .true., .false., 2, [3, 2], [4, 2], [2, 3], [3, 2])
  call g('g56' // trim(suffix) // '.bin', .true., .false., 3, 2, [3, 2], [4, 2], [2, 3])
  call g('g88' // trim(suffix) // '.bin', .true., .false., 2, 2, [3, 2], [4, 5], [1, 1])
  call q2('q97' // trim(suffix) // '.bin', .false., .false., 1, [6], [7])
end program
