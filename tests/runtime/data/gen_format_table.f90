! Writes the table of formatted and list-directed cases that the record-
! format tests compare against, as gfortran edits them. Each case is a
! header line, the records and an end line:
!
!   @W<tab>format<tab>value<tab>value...   a formatted write
!   @L<tab>value<tab>value...              a list-directed write
!   >record                                (each record that was written)
!   <                                      end of the case
!
!   @R<tab>format<tab>target<tab>target... a read ("*" list-directed)
!   >record                                (each input record)
!   =status<tab>value<tab>value...         OK, ERR or END, then the targets
!
! Values: i:<int4> j:<int8> r4:<hex bits> r8:<hex bits> a:<text> l:T|F.
! Targets: i, j, r4, r8, l, cN (a text of N characters); after a read
! they are given as values (c: as a:). Every target starts as -99 (int),
! -99.0 (real), F (logical) or '#' characters (text).
module cases
  use, intrinsic :: iso_fortran_env, only: int64, real32, real64
  implicit none
  character(*), parameter :: scratch = 'gen_format_table.tmp'
  character, parameter :: tab = achar(9)
  integer, parameter :: sentinel_i = -99
contains

  function istr(i) result(s)
    integer, intent(in) :: i
    character(:), allocatable :: s
    character(20) :: b
    write(b, '(I0)') i
    s = 'i:' // trim(b)
  end function

  function jstr(i) result(s)
    integer(int64), intent(in) :: i
    character(:), allocatable :: s
    character(24) :: b
    write(b, '(I0)') i
    s = 'j:' // trim(b)
  end function

  function r4str(x) result(s)
    real(real32), intent(in) :: x
    character(:), allocatable :: s
    character(8) :: b
    write(b, '(Z8.8)') transfer(x, 0)
    s = 'r4:' // b
  end function

  function r8str(x) result(s)
    real(real64), intent(in) :: x
    character(:), allocatable :: s
    character(16) :: b
    write(b, '(Z16.16)') transfer(x, 0_int64)
    s = 'r8:' // b
  end function

  function astr(t) result(s)
    character(*), intent(in) :: t
    character(:), allocatable :: s
    s = 'a:' // t
  end function

  function lstr(l) result(s)
    logical, intent(in) :: l
    character(:), allocatable :: s
    if (l) then
      s = 'l:T'
    else
      s = 'l:F'
    end if
  end function

  subroutine open_scratch(u)
    integer, intent(out) :: u
    open(newunit=u, file=scratch, status='replace', action='write', form='formatted')
  end subroutine

  ! Prints the records that the last write left in the scratch file.
  subroutine emit_records()
    integer :: u, n, i, start
    character(:), allocatable :: buf
    open(newunit=u, file=scratch, status='old', access='stream', form='unformatted', action='read')
    inquire(unit=u, size=n)
    allocate(character(n) :: buf)
    if (n > 0) read(u) buf
    close(u, status='delete')
    start = 1
    do i = 1, n
      if (buf(i:i) == achar(10)) then
        write(*, '(A)') '>' // buf(start:i-1)
        start = i + 1
      end if
    end do
    write(*, '(A)') '<'
  end subroutine

  subroutine head_w(f, vals)
    character(*), intent(in) :: f, vals
    write(*, '(A)') '@W' // tab // f // vals
  end subroutine

  subroutine wi(f, i)
    character(*), intent(in) :: f
    integer, intent(in) :: i
    integer :: u
    call head_w(f, tab // istr(i))
    call open_scratch(u); write(u, f) i; close(u)
    call emit_records()
  end subroutine

  subroutine wj(f, i)
    character(*), intent(in) :: f
    integer(int64), intent(in) :: i
    integer :: u
    call head_w(f, tab // jstr(i))
    call open_scratch(u); write(u, f) i; close(u)
    call emit_records()
  end subroutine

  subroutine wr4(f, x)
    character(*), intent(in) :: f
    real(real32), intent(in) :: x
    integer :: u
    call head_w(f, tab // r4str(x))
    call open_scratch(u); write(u, f) x; close(u)
    call emit_records()
  end subroutine

  subroutine wr8(f, x)
    character(*), intent(in) :: f
    real(real64), intent(in) :: x
    integer :: u
    call head_w(f, tab // r8str(x))
    call open_scratch(u); write(u, f) x; close(u)
    call emit_records()
  end subroutine

  subroutine wa(f, s)
    character(*), intent(in) :: f, s
    integer :: u
    call head_w(f, tab // astr(s))
    call open_scratch(u); write(u, f) s; close(u)
    call emit_records()
  end subroutine

  subroutine wl(f, l)
    character(*), intent(in) :: f
    logical, intent(in) :: l
    integer :: u
    call head_w(f, tab // lstr(l))
    call open_scratch(u); write(u, f) l; close(u)
    call emit_records()
  end subroutine

  subroutine w0(f)
    character(*), intent(in) :: f
    integer :: u
    call head_w(f, '')
    call open_scratch(u); write(u, f); close(u)
    call emit_records()
  end subroutine

  subroutine wr8v(f, x)
    character(*), intent(in) :: f
    real(real64), intent(in) :: x(:)
    character(:), allocatable :: v
    integer :: u, k
    v = ''
    do k = 1, size(x)
      v = v // tab // r8str(x(k))
    end do
    call head_w(f, v)
    call open_scratch(u); write(u, f) x; close(u)
    call emit_records()
  end subroutine

  subroutine wiv(f, iv)
    character(*), intent(in) :: f
    integer, intent(in) :: iv(:)
    character(:), allocatable :: v
    integer :: u, k
    v = ''
    do k = 1, size(iv)
      v = v // tab // istr(iv(k))
    end do
    call head_w(f, v)
    call open_scratch(u); write(u, f) iv; close(u)
    call emit_records()
  end subroutine

  subroutine wir8v(f, i, x)
    character(*), intent(in) :: f
    integer, intent(in) :: i
    real(real64), intent(in) :: x(:)
    character(:), allocatable :: v
    integer :: u, k
    v = tab // istr(i)
    do k = 1, size(x)
      v = v // tab // r8str(x(k))
    end do
    call head_w(f, v)
    call open_scratch(u); write(u, f) i, x; close(u)
    call emit_records()
  end subroutine

  subroutine wir4v(f, i, x)
    character(*), intent(in) :: f
    integer, intent(in) :: i
    real(real32), intent(in) :: x(:)
    character(:), allocatable :: v
    integer :: u, k
    v = tab // istr(i)
    do k = 1, size(x)
      v = v // tab // r4str(x(k))
    end do
    call head_w(f, v)
    call open_scratch(u); write(u, f) i, x; close(u)
    call emit_records()
  end subroutine

  subroutine wai(f, s, i)
    character(*), intent(in) :: f, s
    integer, intent(in) :: i
    integer :: u
    call head_w(f, tab // astr(s) // tab // istr(i))
    call open_scratch(u); write(u, f) s, i; close(u)
    call emit_records()
  end subroutine

  subroutine waa(f, s, t)
    character(*), intent(in) :: f, s, t
    integer :: u
    call head_w(f, tab // astr(s) // tab // astr(t))
    call open_scratch(u); write(u, f) s, t; close(u)
    call emit_records()
  end subroutine

  ! A listing line: two names and five numbers.
  subroutine wline(f, s, t, x)
    character(*), intent(in) :: f, s, t
    real(real64), intent(in) :: x(5)
    character(:), allocatable :: v
    integer :: u, k
    v = tab // astr(s) // tab // astr(t)
    do k = 1, 5
      v = v // tab // r8str(x(k))
    end do
    call head_w(f, v)
    call open_scratch(u); write(u, f) s, t, x; close(u)
    call emit_records()
  end subroutine

  ! A text, an integer, a real(4) and a real(8) value.
  subroutine wmix(f, s, i, x, y)
    character(*), intent(in) :: f, s
    integer, intent(in) :: i
    real(real32), intent(in) :: x
    real(real64), intent(in) :: y
    integer :: u
    call head_w(f, tab // astr(s) // tab // istr(i) // tab // r4str(x) // tab // r8str(y))
    call open_scratch(u); write(u, f) s, i, x, y; close(u)
    call emit_records()
  end subroutine

  ! List-directed writes.
  subroutine list_r4(x)
    real(real32), intent(in) :: x(:)
    character(:), allocatable :: v
    integer :: u, k
    v = ''
    do k = 1, size(x)
      v = v // tab // r4str(x(k))
    end do
    write(*, '(A)') '@L' // v
    call open_scratch(u); write(u, *) x; close(u)
    call emit_records()
  end subroutine

  subroutine list_r8(x)
    real(real64), intent(in) :: x(:)
    character(:), allocatable :: v
    integer :: u, k
    v = ''
    do k = 1, size(x)
      v = v // tab // r8str(x(k))
    end do
    write(*, '(A)') '@L' // v
    call open_scratch(u); write(u, *) x; close(u)
    call emit_records()
  end subroutine

  subroutine list_i(iv)
    integer, intent(in) :: iv(:)
    character(:), allocatable :: v
    integer :: u, k
    v = ''
    do k = 1, size(iv)
      v = v // tab // istr(iv(k))
    end do
    write(*, '(A)') '@L' // v
    call open_scratch(u); write(u, *) iv; close(u)
    call emit_records()
  end subroutine

  subroutine list_j(i)
    integer(int64), intent(in) :: i
    integer :: u
    write(*, '(A)') '@L' // tab // jstr(i)
    call open_scratch(u); write(u, *) i; close(u)
    call emit_records()
  end subroutine

  subroutine list_mix1(s, i, x, y, l, t)
    character(*), intent(in) :: s, t
    integer, intent(in) :: i
    real(real32), intent(in) :: x
    real(real64), intent(in) :: y
    logical, intent(in) :: l
    integer :: u
    write(*, '(A)') '@L' // tab // astr(s) // tab // istr(i) // tab // r4str(x) // tab // r8str(y) &
      // tab // lstr(l) // tab // astr(t)
    call open_scratch(u); write(u, *) s, i, x, y, l, t; close(u)
    call emit_records()
  end subroutine

  subroutine list_aa(s, t)
    character(*), intent(in) :: s, t
    integer :: u
    write(*, '(A)') '@L' // tab // astr(s) // tab // astr(t)
    call open_scratch(u); write(u, *) s, t; close(u)
    call emit_records()
  end subroutine

  subroutine list_ai(s, i)
    character(*), intent(in) :: s
    integer, intent(in) :: i
    integer :: u
    write(*, '(A)') '@L' // tab // astr(s) // tab // istr(i)
    call open_scratch(u); write(u, *) s, i; close(u)
    call emit_records()
  end subroutine

  subroutine list_ll(a, b)
    logical, intent(in) :: a, b
    integer :: u
    write(*, '(A)') '@L' // tab // lstr(a) // tab // lstr(b)
    call open_scratch(u); write(u, *) a, b; close(u)
    call emit_records()
  end subroutine

  subroutine list_none()
    integer :: u
    write(*, '(A)') '@L'
    call open_scratch(u); write(u, *); close(u)
    call emit_records()
  end subroutine

  ! Reads. The status line follows the input records.
  subroutine head_r(f, targets, recs)
    character(*), intent(in) :: f, targets
    character(*), intent(in) :: recs(:)
    integer :: k
    write(*, '(A)') '@R' // tab // f // targets
    do k = 1, size(recs)
      write(*, '(A)') '>' // recs(k)
    end do
  end subroutine

  function status_text(ios) result(s)
    integer, intent(in) :: ios
    character(:), allocatable :: s
    if (ios == 0) then
      s = '=OK'
    else if (ios < 0) then
      s = '=END'
    else
      s = '=ERR'
    end if
  end function

  subroutine ri(f, rec)
    character(*), intent(in) :: f, rec
    integer :: i, ios
    i = sentinel_i
    call head_r(f, tab // 'i', [rec])
    if (f == '*') then
      read(rec, *, iostat=ios) i
    else
      read(rec, f, iostat=ios) i
    end if
    write(*, '(A)') status_text(ios) // tab // istr(i)
  end subroutine

  subroutine rj(f, rec)
    character(*), intent(in) :: f, rec
    integer(int64) :: i
    integer :: ios
    i = sentinel_i
    call head_r(f, tab // 'j', [rec])
    if (f == '*') then
      read(rec, *, iostat=ios) i
    else
      read(rec, f, iostat=ios) i
    end if
    write(*, '(A)') status_text(ios) // tab // jstr(i)
  end subroutine

  subroutine rr4(f, rec)
    character(*), intent(in) :: f, rec
    real(real32) :: x
    integer :: ios
    x = -99.0
    call head_r(f, tab // 'r4', [rec])
    if (f == '*') then
      read(rec, *, iostat=ios) x
    else
      read(rec, f, iostat=ios) x
    end if
    write(*, '(A)') status_text(ios) // tab // r4str(x)
  end subroutine

  subroutine rr8(f, rec)
    character(*), intent(in) :: f, rec
    real(real64) :: x
    integer :: ios
    x = -99.0d0
    call head_r(f, tab // 'r8', [rec])
    if (f == '*') then
      read(rec, *, iostat=ios) x
    else
      read(rec, f, iostat=ios) x
    end if
    write(*, '(A)') status_text(ios) // tab // r8str(x)
  end subroutine

  subroutine rl(f, rec)
    character(*), intent(in) :: f, rec
    logical :: l
    integer :: ios
    l = .false.
    call head_r(f, tab // 'l', [rec])
    if (f == '*') then
      read(rec, *, iostat=ios) l
    else
      read(rec, f, iostat=ios) l
    end if
    write(*, '(A)') status_text(ios) // tab // lstr(l)
  end subroutine

  subroutine rc5(f, rec)
    character(*), intent(in) :: f, rec
    character(5) :: c
    integer :: ios
    c = repeat('#', 5)
    call head_r(f, tab // 'c5', [rec])
    if (f == '*') then
      read(rec, *, iostat=ios) c
    else
      read(rec, f, iostat=ios) c
    end if
    write(*, '(A)') status_text(ios) // tab // astr(c)
  end subroutine

  ! Three integers, from one record or from several.
  subroutine ri3(f, recs)
    character(*), intent(in) :: f
    character(*), intent(in) :: recs(:)
    integer :: a(3), ios
    a = sentinel_i
    call head_r(f, tab // 'i' // tab // 'i' // tab // 'i', recs)
    if (f == '*') then
      read(recs, *, iostat=ios) a
    else
      read(recs, f, iostat=ios) a
    end if
    write(*, '(A)') status_text(ios) // tab // istr(a(1)) // tab // istr(a(2)) // tab // istr(a(3))
  end subroutine

  ! Three reals, from one record or from several.
  subroutine rr83(f, recs)
    character(*), intent(in) :: f
    character(*), intent(in) :: recs(:)
    real(real64) :: a(3)
    integer :: ios
    a = -99.0d0
    call head_r(f, tab // 'r8' // tab // 'r8' // tab // 'r8', recs)
    if (f == '*') then
      read(recs, *, iostat=ios) a
    else
      read(recs, f, iostat=ios) a
    end if
    write(*, '(A)') status_text(ios) // tab // r8str(a(1)) // tab // r8str(a(2)) // tab // r8str(a(3))
  end subroutine

  ! A text of 4, an integer, a real(4) and a logical.
  subroutine rmix(f, rec)
    character(*), intent(in) :: f, rec
    character(4) :: c
    integer :: i, ios
    real(real32) :: x
    logical :: l
    c = repeat('#', 4); i = sentinel_i; x = -99.0; l = .false.
    call head_r(f, tab // 'c4' // tab // 'i' // tab // 'r4' // tab // 'l', [rec])
    if (f == '*') then
      read(rec, *, iostat=ios) c, i, x, l
    else
      read(rec, f, iostat=ios) c, i, x, l
    end if
    write(*, '(A)') status_text(ios) // tab // astr(c) // tab // istr(i) // tab // r4str(x) // tab // lstr(l)
  end subroutine

  ! Three texts of 4 characters.
  subroutine rc43(f, rec)
    character(*), intent(in) :: f, rec
    character(4) :: c(3)
    integer :: ios
    c = repeat('#', 4)
    call head_r(f, tab // 'c4' // tab // 'c4' // tab // 'c4', [rec])
    if (f == '*') then
      read(rec, *, iostat=ios) c
    else
      read(rec, f, iostat=ios) c
    end if
    write(*, '(A)') status_text(ios) // tab // astr(c(1)) // tab // astr(c(2)) // tab // astr(c(3))
  end subroutine
end module cases

program gen_format_table
  use cases
  use, intrinsic :: ieee_arithmetic
  implicit none
  real(real64) :: pinf, ninf, qnan
  real(real32) :: pinf4
  integer :: k
  real(real64), parameter :: fvals(*) = [0.0d0, -0.0d0, 0.125d0, 0.375d0, -0.125d0, 2.5d0, 3.5d0, &
    0.5d0, 1.5d0, 0.05d0, 0.15d0, 0.25d0, 0.35d0, 1.005d0, 9.95d0, 9.999d0, 99.995d0, -0.0001d0, &
    -0.004d0, -0.4d0, -0.6d0, 1234.5678d0, -1234.5678d0, 123456789.123d0, 1.0d15, 1.0d20, &
    6.02214076d23, 1.0d-20, 0.1d0, 0.3d0, 2.0d0/3.0d0, -2.0d0/3.0d0, 1.0d0, 10.0d0, 100.0d0, &
    999.9995d0, 5.0d-324, 1.7976931348623157d308]
  character(*), parameter :: ffmts(*) = [character(10) :: '(F5.2)', '(F3.0)', '(F6.2)', '(F4.2)', &
    '(F3.2)', '(F10.4)', '(F8.1)', '(F12.3)', '(F7.0)', '(F0.3)', '(F9.5)', '(F24.1)', '(F1.0)', '(F2.0)']
  character(*), parameter :: efmts(*) = [character(16) :: '(E10.2)', '(E12.4)', '(E9.3)', '(E8.3)', &
    '(1PE10.2)', '(1PE12.4)', '(2PE12.4)', '(3PE12.4)', '(-1PE12.4)', '(-2PE12.4)', '(D12.4)', &
    '(1PD15.7)', '(E12.4E3)', '(E12.4E1)', '(1PE15.7E3)', '(E15.7)', '(1PE10.2E4)', '(E12.3E2)', &
    '(SP,E12.4)', '(SP,1PE12.4)', '(1PE10.0)', '(3PE10.2)']
  character(*), parameter :: gfmts(*) = [character(12) :: '(G10.3)', '(G12.4)', '(G15.7)', '(G12.3E3)', &
    '(2PG12.3)', '(-1PG12.3)', '(G8.2)', '(SP,G12.4)']
  real(real64), parameter :: gvals(*) = [0.0d0, 5.0d0, 0.05d0, 0.0999d0, 0.09996d0, 0.1d0, 999.6d0, &
    999.4d0, 1.0d20, -1.5d0, 12345.678d0, 1.0d-5, 0.99995d0, 9999.5d0, 1.0d100, -0.0d0]
  real(real32), parameter :: l4vals(*) = [0.1, 0.09999999, 999999999.0, 999999940.0, 1.0e9, 1.0e-40, &
    3.4e38, -1.5, 0.0, -0.0, 100.0, 12345.678, 1.0e-5, 1.0, 2.0/3.0, -1.0e-3, 123456.7, 1.0e10]
  real(real64), parameter :: l8vals(*) = [0.1d0, 0.09999999999999999d0, 1.0d17, 1.0d16, 99999999999999984.0d0, &
    1.0d-310, 1.0d308, -1.5d0, 0.0d0, -0.0d0, 100.0d0, 12345.678d0, 1.0d-5, 1.0d0, 2.0d0/3.0d0, &
    -1.0d-3, 1.0d100, 1.0d-100, 6.02214076d23, 0.3d0]

  pinf = ieee_value(1.0d0, ieee_positive_inf)
  ninf = ieee_value(1.0d0, ieee_negative_inf)
  qnan = ieee_value(1.0d0, ieee_quiet_nan)
  pinf4 = ieee_value(1.0, ieee_positive_inf)

  ! Integers.
  call wi('(I5)', 42)
  call wi('(I5)', -42)
  call wi('(I5)', 0)
  call wi('(I3)', 1000)
  call wi('(I3)', -99)
  call wi('(I3)', -100)
  call wi('(I1)', 7)
  call wi('(I1)', -1)
  call wi('(I10)', huge(0))
  call wi('(I11)', -huge(0) - 1)
  call wi('(I5.3)', 7)
  call wi('(I5.3)', -7)
  call wi('(I3.3)', -7)
  call wi('(I3.3)', 7)
  call wi('(I4.0)', 0)
  call wi('(I4.0)', 5)
  call wi('(I2.2)', 5)
  call wi('(I0)', 0)
  call wi('(I0)', -12345)
  call wi('(I0.3)', 5)
  call wi('(I0.0)', 0)
  call wi('(SP,I5)', 42)
  call wi('(SP,I5)', 0)
  call wi('(SP,I2)', 42)
  call wi('(SP,I5.0)', 0)
  call wi('(SP,I0.0)', 0)
  call wi('(SP,I4.0)', 5)
  call wiv('(SP,I3.0,I3.0,I3)', [0, 5, 0])
  call wi('(SP,I5,SS,I5)', 42)
  call wi('(BZ,I6)', 42)
  call wi('(i 5)', 42)
  call wi('(1X,I2,''.'',I2.2)', 7)
  call wj('(I20)', -9223372036854775807_int64 - 1)
  call wj('(I12)', 12345678901_int64)
  call wiv('(I4,I2,I2)', [2024, 3, 7])
  call wiv('(I2,I2,I2,1X,I2)', [1, 2, 3, 4])
  call wiv('(2X,10I10)', [(k, k = 1, 10)])
  call wiv('(2X,10I10)', [(k, k = 1, 12)])
  call wiv('(2I1)', [1, 23])
  call wiv('(I2,''.0'',I1,''.'',I4)', [12, 3, 2024])
  call wiv('(I3,2(I2,:,''x''))', [1, 2, 3])
  call wiv('(2(I2,''x''))', [1])
  call wiv('(I3,'' after'')', [5])
  call wiv('(I3,:,'' after'')', [5])
  call wiv('(I3,'' after'',I3,'' more'')', [5])
  call wiv('(I3)', [1, 2, 3])
  call wiv('(I3,/,I3)', [1, 2])
  call wiv('(I3,2/,I3)', [1, 2])
  call wiv('(/,I3)', [1])
  call wiv('(I3,/)', [1])
  call wiv('(I2,(I3,I4))', [1, 2, 3, 4, 5, 6])
  call wiv('(I2,2(I3,I4))', [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13])
  call wiv('(I2,(I3,(I4)),I5)', [1, 2, 3, 4, 5, 6, 7])
  call wiv('((I2,I3))', [1, 2, 3, 4, 5])
  call wiv('(I1,2(I2,3(I3)))', [(k, k = 1, 12)])
  call wiv('(I3,(I2,1H''))', [1, 2, 3, 4])
  call wiv('(I3,(I2,1H"))', [1, 2, 3, 4])
  call wiv('(I3,(I2,1H)),I1)', [1, 2, 3, 4, 5])
  call wiv('(I3,(I2,1H(),I1)', [1, 2, 3, 4, 5])
  call wiv('(I3,3H(('',(I2,1X))', [1, 2, 3, 4])
  call wiv('(''['',I3,'']'')', [1, 2])
  call wiv('(I5,TL3,I2)', [12345, 99])
  call wiv('(I5,TL8,I2)', [12345, 99])
  call wiv('(I5,T2,I2)', [12345, 99])
  call wiv('(I3,T10,I2)', [1, 2])
  call wiv('(I3,TR4,I2)', [1, 2])
  call wiv('(I3,4X,I2)', [1, 2])
  call wiv('(I3,X,I2)', [1, 2])
  call wiv('(I3,5X)', [1])
  call wiv('(I3,T20)', [1])
  call wiv('(T5,I3,T1,I2)', [1, 2])
  call wiv('(I3,I3,T2,''ab'')', [111, 222])
  call wiv('(I3 I3)', [1, 2])
  call wiv('(I3,)', [1])
  call wiv('(3HABC,I2)', [5])

  ! Fixed point.
  do k = 1, size(ffmts)
    call fcases(trim(ffmts(k)))
  end do
  call wr8('(F6.2)', pinf)
  call wr8('(F4.1)', pinf)
  call wr8('(F3.1)', pinf)
  call wr8('(F2.1)', pinf)
  call wr8('(SP,F4.1)', pinf)
  call wr8('(SP,F9.1)', pinf)
  call wr8('(F7.1)', ninf)
  call wr8('(F9.1)', ninf)
  call wr8('(F3.1)', ninf)
  call wr8('(F3.1)', qnan)
  call wr8('(F2.1)', qnan)
  call wr8('(F10.3)', qnan)
  call wr8('(E10.3)', pinf)
  call wr8('(SP,F8.2)', 1.5d0)
  call wr8('(SP,F8.2)', 0.0d0)
  call wr8('(SP,F4.2)', 1.5d0)
  call wr8('(1PF12.3)', 1234.5d0)
  call wr8('(-1PF12.3)', 1234.5d0)
  call wr8('(2PF12.3)', 1234.5d0)
  call wr8('(-2PF8.0)', 1250.0d0)
  call wr8('(-2PF8.0)', 1350.0d0)
  call wr8('(-2PF8.0)', 1251.0d0)
  call wr8('(-1PF8.1)', 125.0d0)
  call wr8('(-3PF8.1)', 0.004d0)
  call wr8('(F 9.4)', 3.14159265d0)
  call wr8('(f9.4)', 3.14159265d0)
  call wr8('(F40.30)', 0.1d0)
  call wr8('(F30.3)', 1.0d20)
  call wr8('(F40.0)', 1.0d30)
  call wr4('(F10.4)', 0.1)
  call wr4('(F12.8)', 0.1)
  call wr4('(F7.2)', 2.675)
  call wr4('(F13.5)', 12345.678)
  call wr4('(F6.1)', -0.04)

  ! Exponent forms.
  do k = 1, size(efmts)
    call ecases(trim(efmts(k)))
  end do
  call wr8('(E12.3)', 1.0d100)
  call wr8('(E12.3)', 1.0d-100)
  call wr8('(E12.3)', 1.0d-99)
  call wr8('(E12.3)', 9.9996d99)
  call wr8('(E12.3E4)', 1.0d100)
  call wr8('(E12.3E1)', 1.0d10)
  call wr8('(E12.3E1)', 1.0d5)
  call wr8('(1PE12.3)', 1.0d-310)
  call wr8('(E11.3)', -1.0d300)
  call wr8('(D10.3)', 1.0d200)
  call wr4('(1PE10.2)', 0.1)
  call wr4('(E15.7)', 123.456)

  ! General.
  do k = 1, size(gfmts)
    call gcases(trim(gfmts(k)))
  end do
  call wr4('(G15.7)', 0.1)
  call wr4('(G15.7)', 1.0e7)
  call wr4('(G12.4)', 2.0/3.0)
  call wr4('(G12.4)', -1.0e-3)
  call wr4('(1PG12.4)', 1.0e-3)
  call wr4('(SP,F7.2)', -0.0)
  call wr4('(E10.3)', 3.4e38)
  call wi('(G10.3)', 12)
  call wi('(G5.1)', -123456)
  call wa('(G10.3)', 'abc')
  call wl('(G10.3)', .true.)

  ! Logical and text.
  call wl('(L1)', .true.)
  call wl('(L3)', .false.)
  call wl('(L5)', .true.)
  call wa('(A)', 'abc')
  call wa('(A)', 'abc  ')
  call wa('(A3)', 'abcdef')
  call wa('(A8)', 'abc')
  call wa('(A1)', 'xyz')
  call wa('(a6)', 'abcdef')
  call wa('(2X,A14)', 'P1')
  call wa('(A,T3,A)', 'abcdef')
  call waa('(A2,A)', 'xyz', 'uv')
  call waa('(A8,1X,A)', 'name', 'rest')
  call waa('(A,'' '',A)', 'one', 'two')
  call waa('(A,A)', 'one', '')
  call waa('(2X,A14,3X,A14)', 'POINT1', 'POINT2')
  call wai('(A,I4)', 'count=', 42)
  call wai('(A,I7,A)', 'n=', 1234567)
  call wa('(1X,''&****'',2X,''***** '',A)', 'x')
  call w0('(''It''''s'',"a""b")')
  call w0('(''abc'',TL2,TR5,''X'')')
  call w0('(2X,79(''*''))')
  call w0('(2X,110(''-''))')
  call w0('('' '')')
  call w0('(/)')
  call w0('(''a'',/,''b'',//)')
  call w0('(56X,''ENDE'')')
  call w0('(''(F15.'',''07'','')'')')
  call w0('(5HHELLO,1X,2Hok)')
  call w0('(4X)')

  ! Several values: reversion, groups, listing lines.
  call wr8v('((5E15.7))', [(1.5d0 * k, k = 1, 12)])
  call wr8v('((5E15.7))', [(-0.001d0 * k, k = 1, 5)])
  call wr8v('(5E15.7)', [(1.0d3 / k, k = 1, 7)])
  call wir8v('(2X,I4,(T7,1P,10E10.2))', 3, [(1.0d0 / k, k = 1, 3)])
  call wir8v('(2X,I4,(T7,1P,10E10.2))', 14, [(1.0d0 / k - 0.5d0, k = 1, 14)])
  call wir8v('(2X,I4,(T7,1P,10E10.2))', 25, [(10.0d0**(k - 12), k = 1, 25)])
  call wir8v('(2X,I4,(T7,1P,10E10.2))', 1, [0.0d0])
  call wir4v('(2X,I4,(T7,1P,10E10.2))', 11, [(real(k, real32) * 0.7, k = 1, 11)])
  call wr8v('(1P,E10.2,F8.3)', [1234.5d0, 1.5d0])
  call wr8v('(1P,E10.2,0P,F8.3)', [1234.5d0, 1.5d0])
  call wr8v('(2F8.4)', [1.0d0, 2.0d0, 3.0d0])
  call wr8v('(F7.1,F6.1,F7.1)', [1.25d0, -1.35d0, 100.05d0])
  call wr8v('(/2X,''mean error'',2X,F10.7)', [0.1234567d0])
  call wr8v('(BZ,2(F11.0,1X),F11.0,F4.2)', [1.0d0, 2.0d0, 3.0d0, 0.5d0])
  call wline('(1X,A10,1X,A4,3F12.4,2F8.1)', 'POINT12', 'E001', &
    [1234567.8912d0, 234567.1234d0, -12.3456d0, 12.34d0, -0.05d0])
  call wline('(2X,A14,A4,2F12.4,F10.4,F10.4,F8.1)', 'LONGPOINTNAME1', 'xx', &
    [5432109.87654d0, 98765.4321d0, 0.00005d0, 999999.99995d0, 1.0d9])
  call wmix('(A,I5,F10.4,E15.7)', 'mix', 7, 1.1, 1.1d0)
  call wmix('(A4,I3,G12.4,G14.6)', 'abcdef', -7, 1.0e-3, 2.5d5)

  ! List-directed writes.
  call list_i([1, 2, 3])
  call list_i([-7, 0, huge(0), -huge(0) - 1])
  call list_j(123456789012_int64)
  call list_j(-1_int64)
  call list_r4(l4vals)
  do k = 1, size(l4vals)
    call list_r4([l4vals(k)])
  end do
  call list_r4([1.0, 2.0, -3.5])
  call list_r4([pinf4, -pinf4])
  do k = 1, size(l8vals)
    call list_r8([l8vals(k)])
  end do
  call list_r8([1.0d0, -2.0d0])
  call list_r8([pinf, ninf, qnan])
  call list_mix1('abc', 12, 1.5, 2.5d0, .true., 'end')
  call list_mix1('', -1, 0.0, -0.0d0, .false., 'x ')
  call list_aa('abc', 'def')
  call list_aa('ab ', 'c')
  call list_ai('n=', 5)
  call list_ai(' total', -123)
  call list_ll(.true., .false.)
  call list_none()

  ! Formatted reads.
  call ri('(I7)', '5      ')
  call ri('(BZ,I7)', '5      ')
  call ri('(BZ,I7)', ' 5 3   ')
  call ri('(I7)', ' 5 3   ')
  call ri('(I7)', '      5')
  call ri('(I7)', '       ')
  call ri('(I7)', '')
  call ri('(I7)', '12')
  call ri('(BZ,I7)', '12')
  call ri('(I3)', '1.5')
  call ri('(I3)', '+  ')
  call ri('(I3)', '-  ')
  call ri('(I3)', ' -5')
  call ri('(I3)', '- 5')
  call ri('(I3)', '1-2')
  call ri('(I3)', 'abc')
  call ri('(I3)', '1,2')
  call ri('(I3)', achar(9) // '12')
  call ri('(I12)', ' 2147483647')
  call ri('(I12)', ' 2147483648')
  call ri('(I12)', '-2147483648')
  call ri('(I12)', '-2147483649')
  call ri('(I30)', '99999999999999999999999999999')
  call ri('(I2)', '12345')
  call ri('(2X,I2)', '12345')
  call ri('(T4,I2)', '12345')
  call ri('(i 3)', ' 42')
  call ri('(BZ,I5)', '  -12')
  call ri('(BZ,I5)', '  1 2')
  call ri('(BZ,I5)', ' -  5')
  call rj('(I20)', '-9223372036854775808')
  call rj('(I20)', ' 9223372036854775808')
  call rj('(I12)', ' 12345678901')
  call rr8('(F11.4)', '         30')
  call rr8('(BZ,F11.4)', '         30')
  call rr8('(BZ,F11.4)', '30         ')
  call rr8('(F11.4)', '30         ')
  call rr8('(BZ,F11.4)', '30')
  call rr8('(F6.2)', '1.5   ')
  call rr8('(F6.2)', '  -1.5')
  call rr8('(F6.2)', '150   ')
  call rr8('(F6.2)', '15E2  ')
  call rr8('(F6.2)', '15E-2 ')
  call rr8('(F6.2)', '1.5D+1')
  call rr8('(F6.2)', '1.5d+1')
  call rr8('(F6.2)', '1.5+1 ')
  call rr8('(F6.2)', '1.5-1 ')
  call rr8('(F6.2)', '15+1  ')
  call rr8('(F6.2)', '1.5 E1')
  call rr8('(BZ,F6.2)', '1.5 E1')
  call rr8('(BZ,F6.2)', '1.5E1 ')
  call rr8('(F6.2)', '1.5Q1 ')
  call rr8('(F6.2)', '1.5e1 ')
  call rr8('(F6.2)', '.     ')
  call rr8('(F6.2)', '-     ')
  call rr8('(F6.2)', '-.    ')
  call rr8('(F6.2)', '-0    ')
  call rr8('(F6.2)', '-000  ')
  call rr8('(F6.0)', '  -0  ')
  call rr8('(F6.2)', '- 0   ')
  call rr8('(E10.3)', '-0        ')
  call rr8('(BZ,F6.2)', '-0    ')
  call rr8('(BZ,F6.2)', '- 0   ')
  call rr8('(BZ,F6.2)', '-     ')
  call rr4('(BZ,F5.1)', '-000 ')
  call rr8('(F6.2)', '1E    ')
  call rr8('(F6.2)', '1E+   ')
  call rr8('(F6.2)', '1.2.3 ')
  call rr8('(F6.2)', 'abc   ')
  call rr8('(F6.2)', '1,5   ')
  call rr8('(F6.2)', '1.5,  ')
  call rr8('(F6.2)', '      ')
  call rr8('(F6.2)', '')
  call rr8('(F6.2)', '1.5')
  call rr8('(F6.2)', '15')
  call rr8('(2PF6.2)', '15    ')
  call rr8('(2PF6.2)', '1.5   ')
  call rr8('(2PF6.2)', '1.5E0 ')
  call rr8('(-2PF6.2)', '1.5   ')
  call rr8('(E10.3)', '1234      ')
  call rr8('(E10.3)', '1.234E3   ')
  call rr8('(D10.3)', '1.234D3   ')
  call rr8('(G10.3)', '1234      ')
  call rr8('(F6.2)', '1d-400')
  call rr8('(F6.0)', '15    ')
  call rr8('(F6.2)', ' +1.5 ')
  call rr8('(F6.2)', '+ 1.5 ')
  call rr8('(F6.2)', '- 1.5 ')
  call rr8('(BZ,F6.2)', '- 1.5 ')
  call rr8('(F 9.4)', ' 3.14159 ')
  call rr8('(F25.0)', '0.1000000000000000055511151231257827')
  call rr8('(F30.0)', '1.00000000000000011102230246251565404')
  call rr8('(F30.0)', '1.00000000000000011102230246251565405')
  call rr8('(F9.3)', '123456789')
  call rr8('(F9.3)', '-00001234')
  call rr8('(F4.1)', '1E-1')
  call rr8('(T3,F4.1)', '  12.5')
  call rr8('(F3.1)', '12.5')
  call rr4('(F10.4)', '0.1       ')
  call rr4('(F10.0)', '16777217  ')
  call rr4('(F12.0)', '3.4028235E38')
  call rr4('(F6.2)', '1.5   ')
  call rr4('(BZ,F5.1)', '  1 2')
  call rl('(L3)', ' T ')
  call rl('(L3)', '.F.')
  call rl('(L3)', 'tru')
  call rl('(L3)', 'f  ')
  call rl('(L7)', ' .TRUE.')
  call rl('(L3)', '   ')
  call rl('(L3)', ' X ')
  call rl('(L3)', '.  ')
  call rc5('(A3)', 'abcdef')
  call rc5('(A8)', 'abcdefgh')
  call rc5('(A5)', 'abcdefgh')
  call rc5('(A)', 'abcdefgh')
  call rc5('(A)', 'ab')
  call rc5('(A2)', 'abcdefgh')
  call rc5('(A2)', 'a')
  call rc5('(A8)', 'ab')
  call rc5('(T3,A2)', 'abcdefgh')
  call rc5('(2X,A2)', 'abcdefgh')
  call rc5('(T5,TL2,A2)', 'abcdefgh')
  call rc5('(T5,TR1,A2)', 'abcdefgh')
  call rc5('(T20,A3)', 'abcdefgh')
  call rc5('(BZ,A4)', 'a b c ')
  call ri3('(I4,I2,I2)', ['20240307'])
  call ri3('(I2,I2,I2,1X,I2)', ['010203 04'])
  call ri3('(BZ,I2,I2,I2)', ['1 2 3 '])
  call ri3('(I2,/,I2,I2)', ['11  ', '2233'])
  call ri3('(I2,/,I2,I2)', ['11  '])
  call ri3('(I2)', ['11', '22', '33'])
  call ri3('(I2)', ['11', '22'])
  call ri3('(2I2)', ['1122', '3344'])
  call ri3('(I2,(I3))', ['11222', '333  '])
  call ri3('(I2,I2,I2)', ['1 2 ab'])
  call ri3('(I2,I2,I2)', ['1'])
  call ri3('(2X,I2,T1,I2,TR2,I2)', ['11223344'])
  call ri3('(//,I2,I2,I2)', ['11', '22', '33'])
  call rr83('(3F5.2)', ['  1.5  250 -3.0'])
  call rr83('(F5.2,/,2F5.2)', [character(10) :: '  1.5', '  250 -3.0'])
  call rr83('(BZ,F5.0,F4.2,F6.4)', ['1.5  250  3    '])
  call rmix('(A4,I3,F6.2,L2)', 'NAME 12  1.5 T')
  call rmix('(A2,I3,F6.2,L2)', 'NAME 12  1.5 T')
  call rmix('(A6,I3,F6.2,L2)', 'NAME 12  1.5 T')

  ! List-directed reads.
  call ri3('*', ['1 2 3'])
  call ri3('*', ['1,2,3'])
  call ri3('*', ['  1 , 2 , 3  '])
  call ri3('*', ['1,,3'])
  call ri3('*', [',2,3'])
  call ri3('*', ['1 2'])
  call ri3('*', ['1, 2,'])
  call ri3('*', ['1 2,,'])
  call ri3('*', ['2*7 3'])
  call ri3('*', ['3*7'])
  call ri3('*', ['2* 3'])
  call ri3('*', ['2*,3'])
  call ri3('*', ['1 / 2 3'])
  call ri3('*', ['1/'])
  call ri3('*', ['1 2/3'])
  call ri3('*', ['1.5 2 3'])
  call ri3('*', ['1e2 2 3'])
  call ri3('*', ['a 2 3'])
  call ri3('*', ['1 2 3 4'])
  call ri3('*', [''])
  call ri3('*', ['   '])
  call ri3('*', ['0*1 2 3'])
  call ri3('*', ['-1 +2 3'])
  call ri3('*', [' 1' // achar(9) // '2 3'])
  call ri3('*', ['1 99999999999 3'])
  call ri3('*', ['1 2 ''3'''])
  call rr83('*', ['1.5 2 3'])
  call rr83('*', ['1 2d1 3e-1'])
  call rr83('*', ['.5 -.5 +5.'])
  call rr83('*', ['1.5,abc,3'])
  call rr83('*', ['1+5 2 3'])
  call rr83('*', ['2*1.5 ,3'])
  call rr83('*', ['1,2'])
  call rr83('*', ['1.5E 2 3'])
  call rr83('*', ['0.1 0.2 0.3'])
  call rr83('*', ['1.5q1 -0 3'])
  call rr83('*', ['. 1 2'])
  call rr83('*', ['E5 1 2'])
  call rr83('*', ['- 1 2'])
  call rr83('*', ['1.5.2 1 2'])
  call ri3('*', ['+ 1 2'])
  call rr83('(BZ,F6.2,F8.2,F2.0)', ['  -1.5  1.5E 1'])
  call rr4('*', '0.1')
  call rr4('*', '  -1.5e-3 ')
  call rc43('*', 'abc def ghi')
  call rc43('*', '''ab c'',"d""e",f''g')
  call rc43('*', 'abc,def/ghi')
  call rc43('*', '2*xy z')
  call rc43('*', 'abcdefghij k l')
  call rc43('*', '''abc'' ''de''''f'' x')
  call rc43('*', '12 34 56')
  call rc43('*', 'a,,c')
  call rmix('*', 'AB 12 1.5 T')
  call rmix('*', 'AB 12 1.5 .false.')
  call rmix('*', 'AB 12 1.5 x')
  call rmix('*', 'AB,12,1.5,t')
  call rmix('*', '''A B'',-3,2.5e1,F')
  call rl('*', '.T.')
  call rl('*', 'false')
  call rl('*', 'yes')
contains
  subroutine fcases(f)
    character(*), intent(in) :: f
    integer :: j
    do j = 1, size(fvals)
      call wr8(f, fvals(j))
    end do
  end subroutine
  subroutine ecases(f)
    character(*), intent(in) :: f
    integer :: j
    do j = 1, size(fvals)
      call wr8(f, fvals(j))
    end do
  end subroutine
  subroutine gcases(f)
    character(*), intent(in) :: f
    integer :: j
    do j = 1, size(gvals)
      call wr8(f, gvals(j))
    end do
  end subroutine
end program gen_format_table
