#pragma once

#include <QString>
#include <cstdint>

// One model of the model list "ModelData.ini": a section, in file order.
struct CalcModelEntry {
    QString strName;        // the section name, shown in the model dialog and saved as ModelName
    int32_t nBaseMODEL = 0; // 1: the model taken when the chosen one cannot be used
    QString strPath;        // the model's folder below the program folder
    int32_t nABSMark = 0;
    QString strDllName;   // the model's plug-in file in that folder
    int32_t nUserROM = 0; // 1: add-ins may be installed
};
