;QUOR - CAD/CAM für Fräs-/Graviermaschinen
;Ver.: 8.204.6 231003 BC:L64
;Export "ALLEN BRADLEY"  14.03.26  09:26:53 h 
;T1 FrS=0.2 FWi=30 SnR=0.1 FEt=0.5  Engraver 30
;T3 FrS=1.5 FrK=1.5 FWi=30 SnR=0.1 FEt=1.5  Cutter 3mm
N1 G0
N2 (UOT,1,X0,Y0,Z-240)
N3 G17
N4 M05 S0
N5 G79 Z0
N6 T1 M6
N7 h1
N8 M3 S18000
N9 M36
N10 G0 G90
