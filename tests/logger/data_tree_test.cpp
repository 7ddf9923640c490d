/*
 * Tests the data tree: a list that keeps each experiment followed by its own data sets, and the
 * data set node that holds x and y arrays and formats statistics, area and slope text. Helpers
 * build sample arrays and insert data sets with fixed metadata, and a fixture adds two experiments
 * and three data sets in mixed order. List tests cover the shape of the tree, colour assignment,
 * lookups by index, id and name, two-way link groups, removal and video renames. Node tests cover
 * moves, Clone, x searches and the text formatters, with and without unit conversion.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "logger/data_tree.h"

namespace {

CDataArrayPtr Array(std::initializer_list<double> values) {
    return std::make_unique<CDataArray>(values);
}

// Gives x values 0, 1, …, count-1, one per sample, so a y array of the same length has an x for
// each value.
CDataArrayPtr Samples(size_t count) {
    auto x = std::make_unique<CDataArray>();
    for (size_t i = 0; i < count; ++i)
        x->push_back(static_cast<double>(i));
    return x;
}

// Every data set gets the same metadata, so the first test can check which argument lands in which
// field. It returns nullptr when the insert is refused, as for an unknown id or one that is not an
// experiment.
CDataTreeBrench* Add(CDataTreeList& list, DWORD experiment, const char* name,
                     CDataArrayPtr x = nullptr, CDataArrayPtr y = nullptr) {
    return list.InsertDataSet(experiment, std::move(x), std::move(y), name, 41, "V",
                              CPreciseDateTime(2024, 5, 1, 10, 0, 0), 1, -1, 7, "run.wmv", 0, 5, 2);
}

std::vector<CString> Names(const CDataTreeList& list) {
    std::vector<CString> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(list.GetAt(i)->m_name);
    return names;
}

// Only the first m_linkCount slots are live, so the copy stops there rather than reading the whole
// array.
std::vector<DWORD> Links(const CDataTreeBrench* node) {
    return std::vector<DWORD>(node->m_links, node->m_links + node->m_linkCount);
}

// Two experiments; data sets added out of order still follow their own experiment.
class DataTreeList : public ::testing::Test {
protected:
    // Light is added between Temperature and Sound, yet the list ends up as Exp. 1, Temperature,
    // Sound, Exp. 2, Light; the Lookups test relies on these indices 0 to 4.
    void SetUp() override {
        e1 = list.AddExperiment("Exp. 1");
        e2 = list.AddExperiment("Exp. 2");
        temp = Add(list, e1->m_id, "Temperature");
        light = Add(list, e2->m_id, "Light");
        sound = Add(list, e1->m_id, "Sound");
    }
    CDataTreeList list;
    CDataTreeBrench *e1, *e2, *temp, *light, *sound;
};

TEST_F(DataTreeList, DataSetsFollowTheirExperimentInInsertionOrder) {
    EXPECT_EQ(Names(list),
              (std::vector<CString>{"Exp. 1", "Temperature", "Sound", "Exp. 2", "Light"}));
    // Each id must be nonzero and must occur exactly once among the five, because 0 is what the
    // lookups return for "none".
    const DWORD ids[] = {e1->m_id, e2->m_id, temp->m_id, light->m_id, sound->m_id};
    for (DWORD id : ids) {
        EXPECT_NE(id, 0u);
        EXPECT_EQ(std::count(std::begin(ids), std::end(ids), id), 1);
    }
    EXPECT_TRUE(e1->IsExperiment());
    EXPECT_FALSE(temp->IsExperiment());

    // A data set's fields, as given and as every new data set starts.
    EXPECT_EQ(temp->m_unit, "V");
    EXPECT_EQ(temp->m_rateCode, 41);
    EXPECT_EQ(temp->m_startTime, CPreciseDateTime(2024, 5, 1, 10, 0, 0));
    EXPECT_EQ(temp->m_originCode, 1);
    EXPECT_EQ(temp->m_secondValue, -1);
    EXPECT_EQ(temp->m_identityValue, 7);
    EXPECT_EQ(temp->m_videoFile, "run.wmv");
    EXPECT_EQ(temp->m_rangeMax, 5);
    EXPECT_EQ(temp->m_inputKind, 2);
    // Not an argument of Add: every new data set starts with its video marked unsaved until
    // RenameVideoFile clears it.
    EXPECT_EQ(temp->m_videoUnsaved, 1);
    EXPECT_EQ(temp->m_linkCount, 0);
    EXPECT_EQ(temp->m_shown, 0);
    EXPECT_EQ(temp->m_sensorId, 0);
    EXPECT_EQ(temp->m_modelCode, 0);
    EXPECT_EQ(temp->m_derived, 0);
    // Given no arrays, a data set gets empty ones: it must never pass for an experiment.
    ASSERT_TRUE(temp->m_x && temp->m_y);
    EXPECT_TRUE(temp->m_y->empty());

    // Nowhere to go: nothing is inserted.
    EXPECT_EQ(Add(list, 9999, "Lost", Samples(3), Array({1, 2, 3})), nullptr);
    // A data set's id is not a valid parent: data sets hang only under experiments.
    EXPECT_EQ(Add(list, temp->m_id, "Under a data set"), nullptr);
    EXPECT_EQ(list.GetCount(), 5);
}

TEST_F(DataTreeList, ColoursCycleThroughTheTable) {
    // The counter is shared by all lists: start from wherever the previous data set left it.
    int start = -1;
    // Finds where Sound's colour sits in the table; the next data set should take the following
    // entry. If the colour is not in the table, start stays -1 and the assert fails.
    for (int i = 0; i < CDataTreeList::kColours; ++i)
        if (CDataTreeList::s_colourTable[i] == sound->m_colour) start = i + 1;
    ASSERT_GE(start, 1);
    for (int i = 0; i < 9; ++i) {
        const CDataTreeBrench* node = Add(list, e2->m_id, "Humidity");
        // Nine additions against a period of 8 force at least one wrap: from start 3 the expected
        // indices are 3, 4, 5, 6, 7, 0, 1, 2, 3.
        EXPECT_EQ(node->m_colour, CDataTreeList::s_colourTable[(start + i) % 8]) << i;
    }
    EXPECT_EQ(CDataTreeList::s_colourTable[1], RGB(0, 183, 0));
    EXPECT_EQ(CDataTreeList::s_colourTable[7], RGB(128, 128, 0));
}

TEST_F(DataTreeList, Lookups) {
    EXPECT_EQ(list.GetAt(1), temp);
    // Out-of-range indices on either side give nullptr from GetAt and 0 from GetIdAt, never an
    // exception.
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.GetAt(5), nullptr);
    EXPECT_EQ(list.GetIdAt(4), light->m_id);
    EXPECT_EQ(list.GetIdAt(-1), 0u);
    EXPECT_EQ(list.GetIdAt(5), 0u);

    EXPECT_EQ(list.FindById(sound->m_id), sound);
    EXPECT_EQ(list.FindById(0), nullptr);
    EXPECT_EQ(list.IndexOfId(light->m_id), 4);
    EXPECT_EQ(list.IndexOfId(12345), -1);

    EXPECT_EQ(list.FindByName("Sound"), sound);
    // Name lookup is case-sensitive.
    EXPECT_EQ(list.FindByName("sound"), nullptr);
    EXPECT_EQ(list.FindByName("Exp. 2"), e2);
    // A second "Sound" goes to the end of Exp. 2, after the first one, so the search must return
    // the earlier one in list order.
    Add(list, e2->m_id, "Sound");
    EXPECT_EQ(list.FindByName("Sound"), sound);  // the first of that name

    // Sound, at index 2, is the last data set under Exp. 1.
    EXPECT_EQ(list.IndexOfLastDataSet(e1->m_id), 2);
    EXPECT_EQ(list.IndexOfLastDataSet(77), -1);
    CDataTreeBrench* empty = list.AddExperiment("Edited Data");
    // An experiment with no data sets gives its own index, here the last one.
    EXPECT_EQ(list.IndexOfLastDataSet(empty->m_id), list.GetCount() - 1);

    EXPECT_EQ(list.GetExperimentOf(sound->m_id), e1);
    EXPECT_EQ(list.GetExperimentId(light->m_id), e2->m_id);
    EXPECT_EQ(list.GetExperimentName(temp->m_id), "Exp. 1");
    // An experiment has no parent experiment, so asking for one gives nullptr.
    EXPECT_EQ(list.GetExperimentOf(e2->m_id), nullptr);
    EXPECT_EQ(list.GetExperimentId(999), 0u);
    EXPECT_EQ(list.GetExperimentName(999), "");
    EXPECT_EQ(list.GetFullName(light->m_id), "Exp. 2 Light");
    EXPECT_EQ(list.GetFullName(999), "");

    EXPECT_EQ(list.GetNextExperiment(e1->m_id), e2);
    // From a data set, the search goes on to the next experiment below it, not to the one it
    // belongs to.
    EXPECT_EQ(list.GetNextExperiment(temp->m_id), e2);
    EXPECT_EQ(list.GetNextExperiment(empty->m_id), nullptr);
    EXPECT_EQ(list.GetNextDataSet(temp->m_id), sound);
    EXPECT_EQ(list.GetNextDataSet(e1->m_id), temp);
    EXPECT_EQ(list.GetNextDataSet(sound->m_id), nullptr);  // an experiment comes next

    // Checking a known id returns 2, unchecking returns 1 and an unknown id returns 0; m_shown
    // follows the flag.
    EXPECT_EQ(list.SetChecked(light->m_id, true), 2);
    EXPECT_EQ(light->m_shown, 1);
    EXPECT_EQ(list.SetChecked(light->m_id, false), 1);
    EXPECT_EQ(light->m_shown, 0);
    EXPECT_EQ(list.SetChecked(999, true), 0);
}

TEST_F(DataTreeList, LinksAreSharedWithinEightEach) {
    list.LinkDataSets(temp, sound);
    // Linking the same pair twice adds nothing, and each side gets the other.
    list.LinkDataSets(temp, sound);
    EXPECT_EQ(Links(temp), std::vector<DWORD>{sound->m_id});
    EXPECT_EQ(Links(sound), std::vector<DWORD>{temp->m_id});

    // A third data set joins the group: it is linked to both.
    list.LinkDataSets(temp, light);
    EXPECT_EQ(Links(temp), (std::vector<DWORD>{sound->m_id, light->m_id}));
    EXPECT_EQ(Links(light), (std::vector<DWORD>{temp->m_id, sound->m_id}));
    EXPECT_EQ(Links(sound), (std::vector<DWORD>{temp->m_id, light->m_id}));

    // A self-link is ignored.
    list.LinkDataSets(temp, temp);
    EXPECT_FALSE(temp->HasLink(temp->m_id));

    // A data set with eight links takes no more, and no link goes one way only.
    CDataTreeBrench* full = Add(list, e2->m_id, "Full");
    // Each new node is linked to Full, so Full ends up with exactly eight links.
    for (int i = 0; i < 8; ++i)
        list.LinkDataSets(Add(list, e2->m_id, "Other"), full);
    ASSERT_EQ(full->m_linkCount, 8);
    const std::vector<DWORD> before = Links(full);
    // Linking to a full node is refused from either side, and the refusal leaves no one-sided
    // entry on Light.
    list.LinkDataSets(light, full);
    list.LinkDataSets(full, light);
    EXPECT_EQ(Links(full), before);
    EXPECT_FALSE(light->HasLink(full->m_id));
    // Checks over the whole list that every link has its reverse.
    for (int i = 0; i < list.GetCount(); ++i) {
        const CDataTreeBrench* node = list.GetAt(i);
        for (DWORD id : Links(node))
            EXPECT_TRUE(list.FindById(id)->HasLink(node->m_id));
    }
}

TEST_F(DataTreeList, RemovalKeepsTheOrderOfTheOtherLinks) {
    CDataTreeBrench* humidity = Add(list, e1->m_id, "Humidity");
    list.LinkDataSets(temp, sound);
    list.LinkDataSets(temp, humidity);
    list.LinkDataSets(temp, light);
    // Light joined last, so its links follow the group's order: Temperature, Sound, Humidity.
    ASSERT_EQ(Links(light), (std::vector<DWORD>{temp->m_id, sound->m_id, humidity->m_id}));

    const DWORD gone = sound->m_id;
    EXPECT_TRUE(list.Remove(gone));
    EXPECT_EQ(list.FindById(gone), nullptr);
    // Removing Sound closes the gap in each list: later entries move forward in order.
    EXPECT_EQ(Links(temp), (std::vector<DWORD>{humidity->m_id, light->m_id}));
    EXPECT_EQ(Links(light), (std::vector<DWORD>{temp->m_id, humidity->m_id}));
    EXPECT_EQ(Links(humidity), (std::vector<DWORD>{temp->m_id, light->m_id}));
    // The slot freed at the end is reset to 0.
    EXPECT_EQ(light->m_links[2], 0u);
    // A second removal of the same id finds nothing and returns false.
    EXPECT_FALSE(list.Remove(gone));

    // An experiment goes alone; its data sets stay for the caller.
    EXPECT_TRUE(list.Remove(e1->m_id));
    EXPECT_EQ(Names(list), (std::vector<CString>{"Temperature", "Humidity", "Exp. 2", "Light"}));
    EXPECT_EQ(list.GetAt(1), humidity);  // the other nodes did not move in memory

    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    // Ids are never handed out twice, not even after the list was emptied.
    EXPECT_GT(list.AddExperiment("Exp. 3")->m_id, gone);
}

TEST_F(DataTreeList, RenameVideoFileMarksTheCopyAsSaved) {
    light->m_videoFile = "other.wmv";
    e2->m_videoFile.Empty();
    // Only nodes whose file matches "run.wmv" are renamed and marked saved; Light, with another
    // file, keeps its name and its unsaved flag.
    list.RenameVideoFile("run.wmv", "Project - Video 1.wmv");
    EXPECT_EQ(temp->m_videoFile, "Project - Video 1.wmv");
    EXPECT_EQ(sound->m_videoUnsaved, 0);
    EXPECT_EQ(light->m_videoFile, "other.wmv");
    EXPECT_EQ(light->m_videoUnsaved, 1);
    // An empty old name does not match Exp. 2's empty file, so that node is left alone.
    list.RenameVideoFile("", "x.wmv");
    EXPECT_EQ(e2->m_videoFile, "");
}

TEST(DataTreeBrench, MovesHandOverTheArraysAndCloneCopiesThem) {
    CDataTreeBrench node;
    // A default node has no arrays and counts as an experiment; its video starts marked unsaved.
    EXPECT_TRUE(node.IsExperiment());
    EXPECT_EQ(node.m_videoUnsaved, 1);
    node.m_x = Samples(3);
    node.m_y = Array({1, 2, 3});
    node.m_name = "Light";
    node.m_links[0] = 4;
    node.m_linkCount = 1;
    node.m_annotations.push_back({2, "peak"});
    const CDataArray* y = node.m_y.get();

    // The move hands over the y array itself, and the source is left null.
    CDataTreeBrench moved = std::move(node);
    EXPECT_EQ(moved.m_y.get(), y);
    EXPECT_EQ(node.m_y, nullptr);

    // Clone deep-copies the arrays: the copy's y is a different object with equal contents, so
    // writing to it leaves the original at 1.
    CDataTreeBrench copy = moved.Clone();
    ASSERT_TRUE(copy.m_y);
    EXPECT_NE(copy.m_y.get(), y);
    EXPECT_EQ(*copy.m_y, *moved.m_y);
    EXPECT_EQ(*copy.m_x, *moved.m_x);
    copy.m_y->at(0) = 99;
    EXPECT_EQ(moved.m_y->at(0), 1);
    EXPECT_EQ(copy.m_name, "Light");
    EXPECT_EQ(Links(&copy), std::vector<DWORD>{4});
    EXPECT_EQ(copy.m_annotations, moved.m_annotations);

    CDataTreeBrench experiment;
    // Cloning a node without arrays must not create any, or the clone would stop being an
    // experiment.
    EXPECT_TRUE(experiment.Clone().IsExperiment());
}

TEST(DataTreeBrench, FindX) {
    CDataTreeBrench node;
    // With no x array, both searches give -1. An empty array gives 0 from FindXAtOrAbove.
    EXPECT_EQ(node.FindX(1), -1);
    EXPECT_EQ(node.FindXAtOrAbove(1), -1);
    node.m_x = std::make_unique<CDataArray>();
    EXPECT_EQ(node.FindXAtOrAbove(1), 0);
    node.m_x = Array({0, 1.5, 3, 3});
    // FindX wants an exact match and returns the first one: 3 sits at indices 2 and 3 and gives 2.
    // A value that is not there gives -1.
    const std::pair<double, int> exact[] = {{0, 0}, {3, 2}, {1.4, -1}, {-1, -1}};
    for (auto [x, index] : exact)
        EXPECT_EQ(node.FindX(x), index) << x;
    // FindXAtOrAbove gives the first index whose x is at least the value: 1.4 gives 1 (x = 1.5). A
    // value above all x gives -2.
    const std::pair<double, int> atOrAbove[] = {{-5, 0}, {1.4, 1}, {1.5, 1}, {2, 2}, {3.1, -2}};
    for (auto [x, index] : atOrAbove)
        EXPECT_EQ(node.FindXAtOrAbove(x), index) << x;
}

TEST(DataTreeBrench, StatisticsText) {
    struct Case {
        std::vector<double> y;
        int first, last;
        const char* text;
    };
    // A range of -1, -1 means all values, and a reversed range is swapped, so (3, 1) covers {2, 3,
    // 4}. A last index past the end is cut short: (2, 40) gives {3, 4}, with average 3.50 and
    // deviation √0.5 = 0.71. The deviation divides by n-1: {1, 2, 3, 4} gives √(5/3) = 1.29. Whole
    // numbers print with no fraction, others with two decimals, and no values gives all zeros.
    const Case cases[] = {
        {{1, 2, 3, 4}, -1, -1, "Min. = 1, Max. = 4, Average = 2.50, Std. Dev. = 1.29"},
        {{1, 2, 3, 4}, 3, 1, "Min. = 2, Max. = 4, Average = 3, Std. Dev. = 1"},
        {{1, 2, 3, 4}, 2, 40, "Min. = 3, Max. = 4, Average = 3.50, Std. Dev. = 0.71"},
        {{5.5}, -1, -1, "Min. = 5.50, Max. = 5.50, Average = 5.50, Std. Dev. = 0"},
        {{1, 2, 3, 4}, 2, 2, "Min. = 3, Max. = 3, Average = 3, Std. Dev. = 0"},
        {{3, 3, 3}, 0, 2, "Min. = 3, Max. = 3, Average = 3, Std. Dev. = 0"},
        {{2e8, 3e8},
         -1,
         -1,
         "Min. = 200000000, Max. = 300000000, Average = 250000000, Std. Dev. = 70710678.12"},
        {{-5e8, -2e8},
         -1,
         -1,
         "Min. = -500000000, Max. = -200000000, Average = -350000000, "
         "Std. Dev. = 212132034.36"},
        {{}, -1, -1, "Min. = 0, Max. = 0, Average = 0, Std. Dev. = 0"},
    };
    for (const Case& c : cases) {
        CDataTreeBrench node;
        node.m_x = Samples(c.y.size());
        node.m_y = std::make_unique<CDataArray>(c.y);
        EXPECT_EQ(node.GetStatisticsText(SensorValueUnits(&node, 0, 0), c.first, c.last), c.text)
            << c.text;
    }
    // A node without arrays and default units also gives the all-zero text.
    EXPECT_EQ(CDataTreeBrench().GetStatisticsText(ValueUnits(), -1, -1),
              "Min. = 0, Max. = 0, Average = 0, Std. Dev. = 0");
}

// A data set as the tools see it: model, input kind and sensor decide the conversion.
CDataTreeBrench Series(std::vector<double> y, WORD rateCode, const char* unit, BYTE model = 0,
                       WORD kind = 2, BYTE sensor = 0) {
    // x is 0..n-1, one per y value. The rate code sets the time step the area and slope tests use,
    // 48 giving 0.2 s.
    CDataTreeBrench node;
    node.m_x = Samples(y.size());
    node.m_y = std::make_unique<CDataArray>(std::move(y));
    node.m_rateCode = rateCode;
    node.m_unit = unit;
    node.m_modelCode = model;
    node.m_inputKind = kind;
    node.m_sensorId = sensor;
    return node;
}

// Converted values show the digits of the unit shown: conversion noise makes no fraction and no
// extra zero, and the digits are those of the value, not of a rounded copy.
TEST(DataTreeBrench, StatisticsOfConvertedValues) {
    struct Case {
        const char* unit;
        BYTE inputKind;  // 4 temperature, 6 pressure
        int temperatureUnit, pressureUnit;
        std::vector<double> y;  // as kept, in °C or kPa
        const char* text;
    };
    const Case cases[] = {
        {"°F",
         4,
         1,
         0,
         {162.4, 281.7, 114.4},
         "Min. = 237.92, Max. = 539.060, Average = 367.10, Std. Dev. = 155.061"},
        {"°K",
         4,
         2,
         0,
         {79.9, 63.3, 105.2},
         "Min. = 336.45, Max. = 378.35, Average = 355.95, Std. Dev. = 21.10"},
        {"°K", 4, 2, 0, {-49.15, -49.15}, "Min. = 224, Max. = 224, Average = 224, Std. Dev. = 0"},
        {"psi",
         6,
         0,
         1,
         {137.93, 137.93},
         "Min. = 20.0050, Max. = 20.0050, Average = 20.0050, Std. Dev. = 0"},
        {"mm Hg",
         6,
         0,
         2,
         {1.6, 1.6},
         "Min. = 12.00098, Max. = 12.00098, Average = 12.00098, Std. Dev. = 0"},
        {"Inches Hg",
         6,
         0,
         3,
         {469.98, 469.98},
         "Min. = 138.79, Max. = 138.79, Average = 138.79, Std. Dev. = 0"},
        {"atm",
         6,
         0,
         4,
         {101.325, 101.325},
         "Min. = 1.00, Max. = 1.00, Average = 1.00, Std. Dev. = 0"},
        {"mBar",
         6,
         0,
         5,
         {282.51, 152.17},
         "Min. = 1521.70, Max. = 2825.10, Average = 2173.40, Std. Dev. = 921.64"},
        {"mBar",
         6,
         0,
         5,
         {136.4, 154.6, 145.5},
         "Min. = 1364, Max. = 1546, Average = 1455, Std. Dev. = 91"},
    };
    // Each case converts the kept values to the unit chosen: kPa × 10 for mBar gives 2825.10 and
    // 1521.70, with average 2173.40. A Kelvin value of -49.15 + 273.15 = 224 prints with no
    // fraction.
    for (const Case& c : cases) {
        CDataTreeBrench node;
        node.m_modelCode = 0;
        node.m_inputKind = c.inputKind;
        node.m_x = Samples(c.y.size());
        node.m_y = std::make_unique<CDataArray>(c.y);
        EXPECT_EQ(node.GetStatisticsText(SensorValueUnits(&node, c.temperatureUnit, c.pressureUnit),
                                         -1, -1),
                  c.text)
            << c.unit;
    }
}

TEST(DataTreeBrench, AreaText) {
    const CDataTreeBrench volts = Series({1, 2, 3, 4}, 48, "V");  // 0.2 s
    const ValueUnits asHeld = SensorValueUnits(&volts, 0, 0);
    // The expected areas fit the y values after the first index, times 0.2 s: (2 + 3 + 4) × 0.2 =
    // 1.80, and index 1 to 2 gives 3 × 0.2 = 0.60. Reversed bounds give the same area.
    EXPECT_EQ(volts.GetAreaText(asHeld, 0, 3, nullptr), "Area = 1.80 (V\xC2\xB7s)");
    EXPECT_EQ(volts.GetAreaText(asHeld, 3, 0, nullptr), "Area = 1.80 (V\xC2\xB7s)");
    EXPECT_EQ(volts.GetAreaText(asHeld, 1, 2, nullptr), "Area = 0.60 (V\xC2\xB7s)");
    // A zero-width range, a single value, no values and a node without arrays all give the bare
    // "0".
    EXPECT_EQ(volts.GetAreaText(asHeld, 2, 2, nullptr), "0");
    EXPECT_EQ(Series({7}, 48, "V").GetAreaText(asHeld, -1, -1, nullptr), "0");
    EXPECT_EQ(Series({}, 48, "V").GetAreaText(asHeld, 0, 3, nullptr), "0");
    EXPECT_EQ(CDataTreeBrench().GetAreaText(asHeld, 0, 3, nullptr), "0");
    const CDataTreeBrench noValues = Series({}, 48, "m");
    // The third argument's values count too: an empty one gives "0", and the series itself gives
    // the normal area.
    EXPECT_EQ(volts.GetAreaText(asHeld, 0, 3, &noValues), "0");
    EXPECT_EQ(volts.GetAreaText(asHeld, 0, 3, &volts), "Area = 1.80 (V\xC2\xB7s)");

    // QK temperature in Fahrenheit, QK pressure in mBar, the basic logger's flow sensor in litres.
    const CDataTreeBrench temperature = Series({0, 100}, 41, "C", 100, 0);
    // 0 °C and 100 °C become 32 °F and 212 °F, and the expected 212 matches a 1 s step for rate
    // code 41. The L/min case fits likewise: (60 + 120) × 1 s / 60 = 3 L.
    EXPECT_EQ(temperature.GetAreaText(SensorValueUnits(&temperature, 1, 0), 0, 1, nullptr),
              "Area = 212 (\xC2\xB0"
              "F\xC2\xB7s)");
    const CDataTreeBrench pressure = Series({0, 10, 20}, 41, "kPa", 100, 4);
    EXPECT_EQ(pressure.GetAreaText(SensorValueUnits(&pressure, 0, 5), 0, 2, nullptr),
              "Area = 300 (mBar\xC2\xB7s)");
    EXPECT_EQ(Series({0, 60, 120}, 41, "L/min", 0, 0, 8).GetAreaText(asHeld, 0, 2, nullptr),
              "Area = 3 (L)");
}

TEST(DataTreeBrench, SlopeTexts) {
    const CDataTreeBrench volts = Series({0, 1, 4, 9}, 48, "V");  // 0.2 s
    const ValueUnits asHeld = SensorValueUnits(&volts, 0, 0);
    // The slope is taken across both neighbours: (4 - 0) / 0.4 s = 10 and (9 - 1) / 0.4 s = 20.
    // Endpoints and out-of-range indices have no pair of neighbours, so they give N/A.
    EXPECT_EQ(volts.GetSlopeText(1, asHeld), "  Slope = 10(V/s)");
    EXPECT_EQ(volts.GetSlopeText(2, asHeld), "  Slope = 20(V/s)");
    for (int index : {-1, 0, 3, 4})
        EXPECT_EQ(volts.GetSlopeText(index, asHeld), "  Slope N/A");
    EXPECT_EQ(Series({0, 1, 4}, 42, "V").GetSlopeText(1, asHeld), "  Slope N/A");  // no interval
    CDataTreeBrench sameX = Series({0, 1, 4}, 48, "V");
    sameX.m_x = Array({5, 5, 5});
    // All x equal means a zero interval, so the slope is N/A.
    EXPECT_EQ(sameX.GetSlopeText(1, asHeld), "  Slope N/A");
    EXPECT_EQ(CDataTreeBrench().GetSlopeText(1, asHeld), "  Slope N/A");
    const CDataTreeBrench temperature = Series({0, 50, 100}, 41, "C", 100, 0);
    // With Fahrenheit, 32 and 212 °F around index 1 give 180 / 2 s = 90.
    EXPECT_EQ(temperature.GetSlopeText(1, SensorValueUnits(&temperature, 1, 0)),
              "  Slope = 90(\xC2\xB0"
              "F/s)");

    const CDataArray metres = {0, 2, 4, 6};
    // Against an x array, the slope divides by the x difference rather than time: (4 - 0) / (4 -
    // 0) = 1 and (9 - 1) / (6 - 2) = 2. A short, missing or flat x array gives N/A.
    EXPECT_EQ(volts.GetSlopeTextXY(1, &metres, "m", ValueUnits(), asHeld), "  Slope = 1(V/m)");
    EXPECT_EQ(volts.GetSlopeTextXY(2, &metres, "m", ValueUnits(), asHeld), "  Slope = 2(V/m)");
    const CDataArray shortX = {0, 2};
    EXPECT_EQ(volts.GetSlopeTextXY(1, &shortX, "m", ValueUnits(), asHeld), "  Slope N/A");
    EXPECT_EQ(volts.GetSlopeTextXY(1, nullptr, "m", ValueUnits(), asHeld), "  Slope N/A");
    const CDataArray flat = {1, 1, 1, 1};
    EXPECT_EQ(volts.GetSlopeTextXY(1, &flat, "m", ValueUnits(), asHeld), "  Slope N/A");
    // Each series is converted by its own kind: here the x values are temperatures.
    const CDataTreeBrench celsius = Series({0, 50, 100}, 41, "C", 100, 0);
    const CDataTreeBrench rising = Series({0, 90, 180}, 41, "V");
    // The x series is converted as a temperature to 32 and 212 °F, so (180 - 0) / (212 - 32) = 1.
    EXPECT_EQ(rising.GetSlopeTextXY(1, celsius.m_y.get(), "F", SensorValueUnits(&celsius, 1, 0),
                                    SensorValueUnits(&rising, 1, 0)),
              "  Slope = 1(V/F)");
}

}  // namespace
