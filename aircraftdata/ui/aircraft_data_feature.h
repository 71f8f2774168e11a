#pragma once
// The aircraft database and the country table: loaded at start with the
// other data files, asked by the aircraft table for every new aircraft and
// by the decoding, the tables and the lists for an address's country.
#include "aircraftdata/aircraft_database.h"
#include "aircraftdata/country_table.h"
#include "intake/aircraft_table.h"
#include "intake/decoder.h"
#include "platform/ui/feature.h"

class AircraftDataFeature : public Feature, public AircraftEvents, public DecodeEvents, public DataFileHost {
public:
    // info: the info list, where the loaders tell what they loaded.
    explicit AircraftDataFeature(InfoSink& info) : DataFileHost(info) {}

    void AddSteps(ProgramSteps& steps) override;
    AircraftEvents* AircraftListener() override { return this; }
    DecodeEvents* DecodeListener() override { return this; }

    // The start-up work: the country file installed when missing, the
    // country table and both database files loaded.
    void LoadDataFiles();
    // Both database files again (after a download).
    void ReloadDatabase();

    AircraftDatabase& Database() { return database_; }
    const AircraftDatabase& Database() const { return database_; }
    CountryTable& Countries() { return countries_; }
    const CountryTable& Countries() const { return countries_; }

    // AircraftEvents and DecodeEvents
    Airframe FindAirframe(int address) override { return database_.Find(address); }
    QString CountryOfAddress(int address) override { return countries_.CountryName(address); }

    // DataFileHost
    void Warn(const QString& text) override;

private:
    AircraftDatabase database_;
    CountryTable countries_;
};
