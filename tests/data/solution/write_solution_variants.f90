! Writes further PLOT3D solution files for the solution reader tests, with
! the value encoding of write_solution_files.f90: 1000 * block + 100 *
! variable + point (block from 1, variable and point from 0). Blanking
! integers cycle through -1, 0, 1 (mod(point, 3) - 1), so that zero and
! negative flags both occur.
program write_solution_variants
  implicit none
  character(len=16) :: suffix
  integer :: b, v, p, np, m
  integer, parameter :: nb = 2
  integer :: id(nb) = [3, 2], jd(nb) = [4, 2], kd(nb) = [2, 3], nv(nb) = [3, 2]
  real(4), allocatable :: s(:)
  real(8), allocatable :: d(:)
  integer, allocatable :: ib(:)
  call get_command_argument(1, suffix)

  ! 3-D Q file, 4-byte reals, framed, multi-block (64).
  open(10, file='q64' // trim(suffix) // '.bin', form='unformatted', access='sequential', status='replace')
  write(10) nb
  write(10) (id(m), jd(m), kd(m), m = 1, nb)
  do b = 1, nb
    np = id(b) * jd(b) * kd(b)
    write(10) b - 0.5, 1.5, 1.0e6, b + 1.5
    allocate(s(np * 5))
    do v = 0, 4
      do p = 0, np - 1
        s(v * np + p + 1) = 1000.0 * b + 100.0 * v + p
      end do
    end do
    write(10) s
    deallocate(s)
  end do
  close(10)

  ! 3-D grid with blanking, 4-byte reals, framed, multi-block (72).
  open(10, file='g72' // trim(suffix) // '.bin', form='unformatted', access='sequential', status='replace')
  write(10) nb
  write(10) (id(m), jd(m), kd(m), m = 1, nb)
  do b = 1, nb
    np = id(b) * jd(b) * kd(b)
    allocate(s(np * 3), ib(np))
    do v = 0, 2
      do p = 0, np - 1
        s(v * np + p + 1) = 1000.0 * b + 100.0 * v + p
      end do
    end do
    do p = 0, np - 1
      ib(p + 1) = mod(p, 3) - 1
    end do
    write(10) s, ib
    deallocate(s, ib)
  end do
  close(10)

  ! 3-D grid without blanking, 8-byte reals, plain binary, multi-block (62).
  open(10, file='g62' // trim(suffix) // '.bin', form='unformatted', access='stream', status='replace')
  write(10) nb
  write(10) (id(m), jd(m), kd(m), m = 1, nb)
  do b = 1, nb
    np = id(b) * jd(b) * kd(b)
    allocate(d(np * 3))
    do v = 0, 2
      do p = 0, np - 1
        d(v * np + p + 1) = 1000d0 * b + 100d0 * v + p
      end do
    end do
    write(10) d
    deallocate(d)
  end do
  close(10)

  ! 2-D function file, 4-byte reals, framed, single-block (101).
  open(10, file='f101' // trim(suffix) // '.bin', form='unformatted', access='sequential', status='replace')
  write(10) 4, 3, 5
  allocate(s(4 * 3 * 5))
  do v = 0, 4
    do p = 0, 11
      s(v * 12 + p + 1) = 1000.0 + 100.0 * v + p
    end do
  end do
  write(10) s
  deallocate(s)
  close(10)

  ! 3-D function file, 8-byte reals, plain binary, multi-block, blocks with
  ! their own variable counts (54).
  open(10, file='f54' // trim(suffix) // '.bin', form='unformatted', access='stream', status='replace')
  write(10) nb
  write(10) (id(m), jd(m), kd(m), nv(m), m = 1, nb)
  do b = 1, nb
    np = id(b) * jd(b) * kd(b)
    allocate(d(np * nv(b)))
    do v = 0, nv(b) - 1
      do p = 0, np - 1
        d(v * np + p + 1) = 1000d0 * b + 100d0 * v + p
      end do
    end do
    write(10) d
    deallocate(d)
  end do
  close(10)
end program
