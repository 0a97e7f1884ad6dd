
(DFS,P 1234, Tekvol,RWED)
(* QUOR - CAD/CAM für Fräs-/Graviermaschinen *)
(* Ver.: 8.204.6 231003 BC:L64 *)
(* Export "BOSCH CC220"  14.03.26  09:26:53 h  *)
(* T1 FrS=0.2 FWi=30 SnR=0.1 FEt=0.5  Engraver 30 *)
(* T3 FrS=1.5 FrK=1.5 FWi=30 SnR=0.1 FEt=1.5  Cutter 3mm *)
N1 G0 G76 Z0 M5 M70
N2 G22 V1
N3 G54
N4 G60 X0 Y0 Z0
N5 T1
N6 S18000 M3
N7 G0 X5 Y6
N8 G0 Z10
