! Writes plan_dumps_table.txt: the records of the matrix files of the
! planimetric adjustment (A_MAT, ATA_MAT, QXX_MAT) for small networks of
! coordinate observations, coordinate differences and distances between
! fixed points with an addition constant, whose coefficients and weights are
! exact in single precision. The normal matrix is formed from the
! observation equations in double precision, inverted by Gauss-Jordan
! elimination and written as single-precision values with gfortran's own
! editing. The program's sweep leaves -inverse(N) and negates it at the end,
! so a cofactor that stays zero through the sweep is a negative zero, which
! the cofactor dump writes with its sign; the table models that. A value of the cofactor dump that lies within 1e-4 of a rounding
! tie of its 3 printed digits is reported on standard error.
module plan_dumps
  implicit none
  integer, parameter :: dp = kind(1.0d0)
  ! Row kinds: 1 coordinate y, 2 coordinate x, 3 difference y, 4 difference x,
  ! 5 distance between fixed points with the addition-constant unknown.
  integer, parameter :: maxRows = 40, maxPoints = 10
contains
  subroutine dumpCase(name, np, py, px, pos, nAdd, nr, kind, from, to, val, sig)
    character(*), intent(in) :: name
    integer, intent(in) :: np, nAdd, nr
    real(dp), intent(in) :: py(np), px(np), val(nr)
    integer, intent(in) :: pos(np), kind(nr), from(nr), to(nr)
    real, intent(in) :: sig(nr)
    integer :: u, r, k, j, nNew
    real(dp), allocatable :: a(:), n(:,:), q(:,:)
    real(dp) :: l, w, d
    nNew = maxval(pos)
    u = 2 * nNew + nAdd
    allocate(a(u), n(u, u), q(u, u))
    n = 0
    ! The network, for the test that builds it.
    write(*, '(A)') '== ' // name // ' network'
    write(*, '(3I6)') np, nAdd, nr
    do k = 1, np
      write(*, '(2F16.1,I4)') py(k), px(k), pos(k)
    end do
    do r = 1, nr
      write(*, '(3I4,F16.1,F8.3)') kind(r), from(r), to(r), val(r), sig(r)
    end do
    write(*, '(A)') '== ' // name // ' A_MAT'
    write(*, '(2I10)') u, nr
    do r = 1, nr
      a = 0
      select case (kind(r))
      case (1)
        if (pos(to(r)) > 0) a(2 * pos(to(r)) - 1) = 1
        l = (val(r) - py(to(r))) * 0.1d0
      case (2)
        if (pos(to(r)) > 0) a(2 * pos(to(r))) = 1
        l = (val(r) - px(to(r))) * 0.1d0
      case (3)
        if (pos(from(r)) > 0) a(2 * pos(from(r)) - 1) = -1
        if (pos(to(r)) > 0) a(2 * pos(to(r)) - 1) = 1
        l = (val(r) - py(to(r)) + py(from(r))) * 0.1d0
      case (4)
        if (pos(from(r)) > 0) a(2 * pos(from(r))) = -1
        if (pos(to(r)) > 0) a(2 * pos(to(r))) = 1
        l = (val(r) - px(to(r)) + px(from(r))) * 0.1d0
      case (5)
        a(2 * nNew + 1) = -1
        d = sqrt((py(to(r)) - py(from(r)))**2 + (px(to(r)) - px(from(r)))**2)
        l = (val(r) - d) * 0.1d0
      end select
      write(*, '((5E15.7))') (real(a(k)), k = 1, u), l, sig(r)
      w = 1.0d0 / (real(sig(r), dp)**2)
      do k = 1, u
        do j = 1, u
          n(j, k) = n(j, k) + w * a(j) * a(k)
        end do
      end do
    end do
    write(*, '(A)') '== ' // name // ' ATA_MAT'
    call dumpMatrix(n, u, 16)
    call invert(n, q, u)
    where (q == 0) q = sign(0.0d0, -1.0d0)
    write(*, '(A)') '== ' // name // ' QXX_MAT'
    call dumpMatrix(q, u, 18)
    do k = 1, u
      do j = 1, k
        call tieCheck(name, real(q(j, k)))
      end do
    end do
    deallocate(a, n, q)
  end subroutine

  subroutine dumpMatrix(m, u, line)
    integer, intent(in) :: u, line
    real(dp), intent(in) :: m(u, u)
    integer :: k, j
    if (line == 16) then
      write(*, '(A)') '  NORMAL-EQUATION MATRIX (column by column, upper triangle, without the border)'
      write(*, '(A)') '  ============================================================================='
    else
      write(*, '(A)') '  COFACTOR MATRIX Qxx (column by column, upper triangle)'
      write(*, '(A)') '  ======================================================'
    end if
    write(*, '(2X,10I10)') (k, k = 1, 10)
    do k = 1, u
      write(*, '(2X,I4,(T7,1P,10E10.2))') k, (real(m(j, k)), j = 1, k)
    end do
  end subroutine

  subroutine invert(n, q, u)
    integer, intent(in) :: u
    real(dp), intent(in) :: n(u, u)
    real(dp), intent(out) :: q(u, u)
    real(dp) :: w(u, 2 * u), f
    integer :: i, j
    w = 0
    w(:, 1:u) = n
    do i = 1, u
      w(i, u + i) = 1
    end do
    do i = 1, u
      f = w(i, i)
      w(i, :) = w(i, :) / f
      do j = 1, u
        if (j /= i) w(j, :) = w(j, :) - w(j, i) * w(i, :)
      end do
    end do
    q = w(:, u + 1:2 * u)
  end subroutine

  subroutine tieCheck(name, v)
    character(*), intent(in) :: name
    real, intent(in) :: v
    real(dp) :: m, f
    if (v == 0) return
    m = abs(real(v, dp)) / 10.0d0**floor(log10(abs(real(v, dp)))) * 100.0d0
    f = m - floor(m)
    if (abs(f - 0.5d0) < 1d-4) write(0, '(A,A,1P,E16.8)') 'near a rounding tie in ', name, v
  end subroutine
end module

program gen_plan_dumps
  use plan_dumps
  implicit none
  integer :: k
  ! u = 3: new point P (position 1), fixed A and B 1 km apart on a north
  ! line, the addition constant of their distances.
  call dumpCase('u3', 3, &
    [6000000000d0, 6000000000d0, 6005000000d0], [2000000000d0, 2010000000d0, 2005000000d0], [0, 0, 1], 1, &
    6, [1, 2, 3, 4, 5, 5], [0, 0, 1, 1, 1, 1], [3, 3, 3, 3, 2, 2], &
    [6005000025d0, 2004999988d0, 5000010d0, 4999995d0, 10000012d0, 9999990d0], &
    [1.0, 2.0, 1.0, 0.5, 1.0, 2.0])
  ! u = 4: new P and Q, fixed A.
  call dumpCase('u4', 3, &
    [6000000000d0, 6005000000d0, 6012000000d0], [2000000000d0, 2005000000d0, 2001000000d0], [0, 1, 2], 0, &
    7, [1, 2, 3, 4, 3, 4, 1], [0, 0, 2, 2, 1, 1, 0], [2, 2, 3, 3, 3, 3, 3], &
    [6005000031d0, 2004999990d0, 7000020d0, -4000015d0, 12000004d0, 1000013d0, 6011999970d0], &
    [1.0, 1.0, 1.0, 2.0, 0.5, 1.0, 2.0])
  ! u = 12: six new points in a chain from fixed A, with given coordinates
  ! of the first and the last.
  call dumpCase('u12', 7, &
    [6000000000d0, 6001000000d0, 6002000000d0, 6003000000d0, 6004000000d0, 6005000000d0, 6006000000d0], &
    [2000000000d0, 2000500000d0, 2001000000d0, 2001500000d0, 2002000000d0, 2002500000d0, 2003000000d0], &
    [0, 1, 2, 3, 4, 5, 6], 0, &
    18, &
    [3, 4, 3, 4, 3, 4, 3, 4, 3, 4, 3, 4, 1, 2, 1, 2, 3, 4], &
    [1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 0, 0, 0, 0, 1, 1], &
    [2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 2, 2, 7, 7, 4, 4], &
    [1000012d0, 499993d0, 999985d0, 500008d0, 1000021d0, 499990d0, 999996d0, 500011d0, 1000004d0, 499986d0, &
     1000017d0, 500002d0, 6001000016d0, 2000499991d0, 6005999975d0, 2003000022d0, 3000009d0, 1499996d0], &
    [1.0, 1.0, 2.0, 2.0, 1.0, 0.5, 1.0, 1.0, 2.0, 1.0, 0.5, 1.0, 2.0, 2.0, 1.0, 1.0, 0.5, 0.5])
  ! A column number wider than its I4 field: the first record of column
  ! 10000 of a matrix of zeros.
  write(*, '(A)') '== column 10000'
  write(*, '(2X,I4,(T7,1P,10E10.2))') 10000, (0.0, k = 1, 10)
end program
