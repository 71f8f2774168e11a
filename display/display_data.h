#pragma once
// Everything the map draws besides the view state and the aircraft: the
// layer switches and colours, the map-data tables, the grid, the range
// diagram and the drawing surfaces.  One instance for the program.
#include "display/dead_reckoning.h"
#include "display/lat_long_grid.h"
#include "display/map_bitmaps.h"
#include "display/map_style.h"
#include "display/map_tables.h"

struct DisplayData {
    MapLayers Layers;
    MapColours Colours;
    MapTables Tables;
    LatLongGrid Grid;
    RangeDiagram Ranges;
    MapBitmaps Bitmaps;
};
