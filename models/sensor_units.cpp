/*
 * Maps a sensor id or settings code to a quantity, then moves values of that quantity between the
 * base unit (Celsius, kPa) and the units the settings choose, through the logger's conversion
 * helpers. UnitText gets a unit's text by converting zero and keeping only the text the helper
 * hands back, and UnitOfText searches those same texts to turn a column's unit text back into a
 * quantity and unit index. ValueUnits pairs a held unit with a shown unit, so a series converts
 * both ways through ConvertBetweenUnits.
 */
#include "models/sensor_units.h"

#include "logger/data_tree.h"
#include "logger/helpers.h"
#include "logger/settings.h"

SensorQuantity SensorQuantityOf(bool external, int id) {
    if (external) {
        if (id == 9 || id == 10 || id == 16 || id == 24) return SensorQuantity::Temperature;
        if (id == 18 || id == 19) return SensorQuantity::Pressure;
        return SensorQuantity::Other;
    }
    if (id == 4) return SensorQuantity::Temperature;
    if (id == 6) return SensorQuantity::Pressure;
    return SensorQuantity::Other;
}

SensorQuantity SensorQuantityOfCode(const CSettings& settings, int code) {
    if (code < 0 || code >= CSettings::kSensorSlots) return SensorQuantity::Other;
    // Codes 0 and 1 are the external input slots, so their quantity comes from the sensor type
    // stored in that slot; every other code is read as a built-in sensor code.
    if (code == 0 || code == 1) return SensorQuantityOf(true, settings.m_sensorSlots[code].type);
    return SensorQuantityOf(false, code);
}

double ToDisplayUnit(const CSettings& settings, SensorQuantity q, double value, CString* unitText) {
    CString expression, unit;
    double shown = value;
    // Other quantities return the value untouched and leave unitText alone; for temperature and
    // pressure, unitText is set only when the converter produced a non-empty text.
    if (q == SensorQuantity::Temperature)
        shown = ConvertTemperature(value, settings.m_temperatureUnit, expression, unit);
    else if (q == SensorQuantity::Pressure)
        shown = ConvertPressure(value, settings.m_pressureUnit, expression, unit);
    else
        return value;
    if (unitText && !unit.IsEmpty()) *unitText = unit;
    return shown;
}

double FromDisplayUnit(const CSettings& settings, SensorQuantity q, double value) {
    if (q == SensorQuantity::Temperature)
        return ConvertTemperatureToCelsius(value, settings.m_temperatureUnit);
    if (q == SensorQuantity::Pressure) return ConvertPressureToKPa(value, settings.m_pressureUnit);
    return value;
}

int ChosenUnitOf(const CSettings& settings, SensorQuantity q) {
    if (q == SensorQuantity::Temperature) return settings.m_temperatureUnit;
    if (q == SensorQuantity::Pressure) return settings.m_pressureUnit;
    return 0;
}

double ConvertBetweenUnits(SensorQuantity q, double value, int from, int to) {
    // Unequal units go through the base unit: a temperature from unit 1 to unit 2 is first turned
    // to Celsius, then to unit 2.
    if (from == to) return value;
    if (q == SensorQuantity::Temperature)
        return ConvertTemperatureValue(ConvertTemperatureToCelsius(value, from), to);
    if (q == SensorQuantity::Pressure)
        return ConvertPressureValue(ConvertPressureToKPa(value, from), to);
    return value;
}

bool UnitOfText(const CString& text, SensorQuantity& q, int& unit) {
    if (text.IsEmpty()) return false;
    // "k" is kilo: kelvin only as written.
    if (text == "K" || text == UnitText(SensorQuantity::Temperature, 2)) {
        q = SensorQuantity::Temperature;
        unit = 2;
        return true;
    }
    // Temperatures 0 and 1 are tried before pressures 0 to 5, and the first case-blind match wins.
    for (int u = 0; u < 2; ++u)
        if (text.CompareNoCase(UnitText(SensorQuantity::Temperature, u)) == 0) {
            q = SensorQuantity::Temperature;
            unit = u;
            return true;
        }
    for (int u = 0; u < 6; ++u)
        if (text.CompareNoCase(UnitText(SensorQuantity::Pressure, u)) == 0) {
            q = SensorQuantity::Pressure;
            unit = u;
            return true;
        }
    return false;
}

CString UnitText(SensorQuantity q, int unit) {
    CString expression, text;
    // The converted value is thrown away; only the unit text is kept, and it stays empty for the
    // Other quantity.
    if (q == SensorQuantity::Temperature) ConvertTemperature(0, unit, expression, text);
    if (q == SensorQuantity::Pressure) ConvertPressure(0, unit, expression, text);
    return text;
}

double ValueUnits::Shown(double value) const {
    return ConvertBetweenUnits(quantity, value, held, shown);
}

double ValueUnits::Held(double value) const {
    return ConvertBetweenUnits(quantity, value, shown, held);
}

// A null data set gives Other with an empty text. For a sensor, held stays 0, so the data set is
// read as holding the base unit.
ValueUnits SensorValueUnits(const CDataTreeBrench* d, int temperatureUnit, int pressureUnit) {
    ValueUnits u;
    if (!d) return u;
    u.text = d->m_unit;
    if (IsTemperatureSensor(d))
        u.quantity = SensorQuantity::Temperature, u.shown = temperatureUnit;
    else if (IsPressureSensor(d))
        u.quantity = SensorQuantity::Pressure, u.shown = pressureUnit;
    else
        return u;
    // Setting shown to 0 makes it equal to held, so Converts() is false and values read as held.
    const CString text = UnitText(u.quantity, u.shown);
    // An unknown unit leaves the value and its text as they are.
    if (text.IsEmpty())
        u.shown = 0;
    else
        u.text = text;
    return u;
}
