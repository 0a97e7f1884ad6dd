N1 ;QUOR - CAD/CAM für Fräs-/Graviermaschinen
N2 ;Ver.: 8.204.6 231003 BC:L64
N3 ;Export "Siemens 840D-TARM"  14.03.26  09:26:53 h 
N4 ;T1 FrS=0.2 FWi=30 SnR=0.1 FEt=0.5  Engraver 30
N5 ;T3 FrS=1.5 FrK=1.5 FWi=30 SnR=0.1 FEt=1.5  Cutter 3mm
N6 L_KOPF
N7 G00 Z10
N8 G54
N9 G00 G40 G90 X5 Y6
N10 T="Engraver 30" M6
N11 S18000 M3
