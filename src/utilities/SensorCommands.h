// The commands of the sensor-data menu around the sensor kernels: reading a
// daily export, loading every sensor layer, the COP curve, the settings
// dialog of the time scale and the views of groups of sensor layers.
#pragma once

namespace quor {

// Reads one daily export, chosen automatically or by the user; true when
// one was appended.
bool ReadDailyExport();
// Every sensor layer anew, then the time axis, the layer names, the record
// counts and the redraw with the layout limits.
void LoadAllSensorFiles();
// The COP curve into layer 33 and its mean in the top strip.
void BuildCopGraph();
// Millimetres per day and the day lines; rescales and loads again.
void SensorGraphSettings();

// Views of the sensor layers (all but HideSensorLayers redraw).
void HideSensorLayers();
void ShowAllLayers();
void ShowTemperatureLayers();
void ShowHumidityLayers();
void ShowCellarLayers();
void ShowHeatingLayers();
void ToggleDayLines();

}  // namespace quor
