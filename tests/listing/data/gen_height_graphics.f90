! Writes height_graphics_records.txt: the height records of the graphics
! file for two small jobs, edited by gfortran from the record formats of the
! height part. Job "net": three points with heights (the origin height
! 100 m), one with a point text, two height unknowns, a precision pair that
! is also a reliability pair, an uncontrolled reliability pair, levelled
! and zenith-angle height differences and GPS heights in two runs of one
! session, program-version mode 1. Job "keys": pairs whose first rows are
! 999, 1000, 9999 and 10000 and whose second row is 2 or 15000, with the
! shown number first row * 10000 + second row formed in 64 bits. Each job's
! records follow a line "= name".
program gen_height_graphics
  implicit none
  integer, parameter :: dp = kind(1.0d0)
  integer, parameter :: i8 = selected_int_kind(18)
  character(len=14) :: key(4), blank
  real(dp) :: y(4), x(4), h(4), origin
  integer :: count(4), k, n
  character(len=24) :: text(4)
  integer :: firsts(4)
  real :: e, f, m0, q(2), corr(2), value
  blank = ' '
  key = [character(len=14) :: 'ORIGIN', 'A1', 'N1', 'ABCDEFGHIJKLMN']
  y = [0.0_dp, 6000000000.0_dp, 6010001234.0_dp, 6020000000.0_dp]
  x = [0.0_dp, 2000000000.0_dp, 2005005678.0_dp, 2000000000.0_dp]
  origin = 1000000.0_dp
  h = [0.0_dp, 5000000.0_dp, 5123458.0_dp, 5056777.0_dp] - origin
  count = [0, 4, 5, 3]
  text = [character(len=24) :: ' ', ' ', 'Bolt, bridge abutment', ' ']
  open (10, file='height_graphics_records.txt', status='replace', action='write')
  write (10, '(A)') '= net'
  do k = 2, 4
    n = 0
    if (k == 3 .or. k == 4) n = 1
    if (len_trim(text(k)) == 0) then
      write (10, '(I1,A14,5X,I7,2F14.4,F10.4,I3)') n, key(k), k, y(k) * 0.0001_dp, x(k) * 0.0001_dp, &
        (h(k) + origin) * 0.0001_dp, count(k)
    else
      write (10, '(I1,A14,5X,I7,2F14.4,F10.4,I3,12X,A)') n, key(k), k, y(k) * 0.0001_dp, x(k) * 0.0001_dp, &
        (h(k) + origin) * 0.0001_dp, count(k), trim(text(k))
    end if
  end do
  ! Pairs: (3,4) of both lists once, then (4,2) of the second list.
  call pairRecord(3, 4)
  call pairRecord(4, 2)
  write (10, '(56X,A)') 'MESSUNGEN'
  write (10, '(2X,2I8,30X,A14,A13,3X,''1.'')') 2, 3, key(2), key(3)
  write (10, '(2X,2I8,28X,''1.'',A14,A13)') 2, 4, key(2), key(4)
  write (10, '(2X,2I8,15X,''1'',14X,A14,A14,4X,A22)') 3, 3, key(3), key(3), 'SESSION-KEY-14GPS-0815'
  write (10, '(2X,2I8,15X,''1'',14X,A14,A14,4X,A22)') 3, 4, key(3), key(4), 'SESSION-KEY-14GPS-0815'
  write (10, '(2X,2I8,30X,A14,A13,3X,''1.'')') 4, 2, key(4), key(2)
  write (10, '(2X,2I8,15X,''1'',14X,A14,A14,4X,A22)') 2, 2, key(2), key(2), 'SESSION-KEY-14GPS-0815'
  write (10, '(56X,A)') 'VERSCHIEBUNGEN'
  corr = [45.83, -22.27]
  write (10, '(2X,I8,8X,''0.'',F10.1,18X,A14)') 3, corr(1), key(3)
  write (10, '(2X,I8,8X,''0.'',F10.1,18X,A14)') 4, corr(2), key(4)
  write (10, '(56X,A)') 'ELLIPSEN'
  q = [0.25, 0.5]
  m0 = 1.84
  f = 1.96
  e = 3.0 * 10000.0
  write (10, '(2X,I8,2F10.1,8X,''0.'',8X,2A14,I2)') 3, q(1) * f * m0, e, key(3), blank, 1
  write (10, '(2X,I8,2F10.1,8X,''0.'',8X,2A14,I2)') 4, q(2) * f * m0, e, key(4), blank, 1
  value = 0.94
  write (10, '(2X,I8,2F10.1,8X,''0.'',8X,2A14,I2)') int(3 * 10000_i8 + 4, i8), value, e, key(3), key(4), 1
  write (10, '(56X,A)') 'ZUVERLAESSIGKEIT'
  value = 6.9
  write (10, '(2X,I8,F10.1,7X,''0.5'',4X,''0.'',12X,2A14)') int(3 * 10000_i8 + 4, i8), value, key(3), key(4)
  value = -999.0
  write (10, '(2X,I8,F10.1,7X,''0.5'',4X,''0.'',12X,2A14)') int(4 * 10000_i8 + 2, i8), value, key(4), key(2)

  ! Job "keys": the records after the point records. Precision pairs from
  ! rows 999, 1000, 9999 and 10000 to row 2, reliability pairs from the
  ! same rows to row 15000 and the pair (1000, 2) once more; row 2 is the
  ! one height unknown (correction 1.0, root cofactor 1, m0 1, mode 4, the
  ! scale number 500).
  write (10, '(A)') '= keys'
  firsts = [999, 1000, 9999, 10000]
  do k = 1, 4
    call keyPairRecord(firsts(k), 2)
  end do
  do k = 1, 4
    call keyPairRecord(firsts(k), 15000)
  end do
  write (10, '(56X,A)') 'MESSUNGEN'
  write (10, '(56X,A)') 'VERSCHIEBUNGEN'
  value = 1.0
  write (10, '(2X,I8,8X,''0.'',F10.1,18X,A14)') 2, value, keyName(2)
  write (10, '(56X,A)') 'ELLIPSEN'
  e = 3.0 * 500.0
  write (10, '(2X,I8,2F10.1,8X,''0.'',8X,2A14,I2)') 2, value, e, keyName(2), blank, 4
  do k = 1, 4
    value = 0.1 * k
    write (10, '(2X,I8,2F10.1,8X,''0.'',8X,2A14,I2)') firsts(k) * 10000_i8 + 2, value, e, keyName(firsts(k)), &
      keyName(2), 4
  end do
  write (10, '(56X,A)') 'ZUVERLAESSIGKEIT'
  do k = 1, 4
    value = 0.5 * k
    write (10, '(2X,I8,F10.1,7X,''0.5'',4X,''0.'',12X,2A14)') firsts(k) * 10000_i8 + 15000, value, &
      keyName(firsts(k)), keyName(15000)
  end do
  value = 2.5
  write (10, '(2X,I8,F10.1,7X,''0.5'',4X,''0.'',12X,2A14)') 1000 * 10000_i8 + 2, value, keyName(1000), keyName(2)
  close (10)
contains
  subroutine pairRecord(p, r)
    integer, intent(in) :: p, r
    write (10, '(''3'',19X,I7,2F14.4,2A14)') p * 10000_i8 + r, (y(p) + y(r)) * 0.00005_dp, &
      (x(p) + x(r)) * 0.00005_dp, key(p), key(r)
  end subroutine
  subroutine keyPairRecord(p, r)
    integer, intent(in) :: p, r
    write (10, '(''3'',19X,I7,2F14.4,2A14)') p * 10000_i8 + r, (keyY(p) + keyY(r)) * 0.00005_dp, &
      (keyX(p) + keyX(r)) * 0.00005_dp, keyName(p), keyName(r)
  end subroutine
  ! Point row k of the job "keys": key "K" and the row, y and x in 0.1 mm.
  real(dp) function keyY(k)
    integer, intent(in) :: k
    keyY = 6000000000.0_dp + 5000.0_dp * k
  end function
  real(dp) function keyX(k)
    integer, intent(in) :: k
    keyX = 2000000000.0_dp - 2500.0_dp * k
  end function
  character(len=14) function keyName(k)
    integer, intent(in) :: k
    write (keyName, '(''K'',I0)') k
  end function
end program
