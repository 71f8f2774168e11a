#pragma once
// The aircraft database and the country table, which the program core
// owns: loaded at start with the other data files.  The aircraft table
// asks the database for every new aircraft; the decoding, the tables and
// the lists ask the country table for an address's country.
#include "aircraftdata/aircraft_database.h"
#include "aircraftdata/country_table.h"
#include "platform/info_sink.h"
#include "platform/ui/feature.h"
#include "aircraftdata/ui/layer.h"

namespace korvantis::aircraftdata::ui {

class AircraftDataFeature : public Feature, public DataFileHost {
public:
    // info: the info list, where the loaders tell what they loaded.
    AircraftDataFeature(AircraftDatabase& database, CountryTable& countries, InfoSink& info);

    void AddSteps(ProgramSteps& steps) override;

    // The start-up work: the country file installed when missing, the
    // country table and both database files loaded.
    void LoadDataFiles();
    // Both database files again (after a download).
    void ReloadDatabase();

    AircraftDatabase& Database() { return database_; }
    const AircraftDatabase& Database() const { return database_; }
    CountryTable& Countries() { return countries_; }
    const CountryTable& Countries() const { return countries_; }

    // DataFileHost
    void Warn(const QString& text) override;

private:
    AircraftDatabase& database_;
    CountryTable& countries_;
};

}  // namespace korvantis::aircraftdata::ui
