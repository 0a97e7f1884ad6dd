DEF TEST ( )

(QUOR - CAD/CAM für Fräs-/Graviermaschinen)
(Ver.: 8.204.6 231003 BC:L64)
(Export "KUKA Roboter"  14.03.26  09:26:53 h )

;--------- Deklarationsteil ---------
EXT BAS (BAS_COMMAND :IN,REAL :IN )
DECL AXIS HOME

;---------- Initialisierung ---------
BAS (#INITMOV,0 )
;Initialisierung von Geschwindigkeiten,
;Beschleunigungen, $BASE, $TOOL, etc.
HOME={AXIS: A1 0,A2 -90,A3 90,A4 0,A5 0,A6 0}

;------------- Hauptteil ------------
PTP HOME  ; SAK-Fahrt, Homeposition

PTP {X 12.5 Y 7.25 Z 10}
