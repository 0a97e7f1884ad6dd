%_N_PART1_MPF
N1 ;QUOR - CAD/CAM für Fräs-/Graviermaschinen
N2 ;Ver.: 8.204.6 231003 BC:L64
N3 ;Export "Siemens 840D-Standard"  14.03.26  09:26:53 h 
N4 ;T1 FrS=0.2 FWi=30 SnR=0.1 FEt=0.5  Engraver 30
N5 ;T3 FrS=1.5 FrK=1.5 FWi=30 SnR=0.1 FEt=1.5  Cutter 3mm
N6 T1
N7 M6
N8 S18000 M3
N9 G54
N10 TRANS Z1000
N11 G00 Z10
N12 M8
N13 G00 G40 G90 X12.5 Y7.25
