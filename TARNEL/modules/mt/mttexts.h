#pragma once

// The bus monitor's texts, in Windows-1251 like every other text that the
// driver and the module's roles hand to the user interface (fromCp1251).

namespace mttext {

// "Отказ"
// Title of every failure box.
inline constexpr char kFailureTitle[] = "\xCE\xF2\xEA\xE0\xE7";
// "Не удалось создать файл\n", followed by the recording's path.
inline constexpr char kCannotCreate[] =
    "\xCD\xE5 \xF3\xE4\xE0\xEB\xEE\xF1\xFC \xF1\xEE\xE7\xE4\xE0\xF2\xFC \xF4\xE0\xE9\xEB\n";
// "Ошибка записи в файл\n": the start could not write the recording's
// header or info block.
inline constexpr char kStartWriteError[] = "\xCE\xF8\xE8\xE1\xEA\xE0 \xE7\xE0\xEF\xE8\xF1\xE8 \xE2 \xF4\xE0\xE9\xEB\n";
// "Ошибка записи в файл": an append to the recording failed.
inline constexpr char kWriteError[] = "\xCE\xF8\xE8\xE1\xEA\xE0 \xE7\xE0\xEF\xE8\xF1\xE8 \xE2 \xF4\xE0\xE9\xEB";
// "Недостаточно ОЗУ УВ"
inline constexpr char kNoHostMemory[] = "\xCD\xE5\xE4\xEE\xF1\xF2\xE0\xF2\xEE\xF7\xED\xEE \xCE\xC7\xD3 \xD3\xC2";
// "Внутренняя ошибка"
inline constexpr char kInternalError[] = "\xC2\xED\xF3\xF2\xF0\xE5\xED\xED\xFF\xFF \xEE\xF8\xE8\xE1\xEA\xE0";
// "Запрет": title of the export's refusal while the monitor runs
inline constexpr char kRefusalTitle[] = "\xC7\xE0\xEF\xF0\xE5\xF2";
// "Невозможно выполнить операцию при работающем устройстве"
inline constexpr char kRunningRefusal[] =
    "\xCD\xE5\xE2\xEE\xE7\xEC\xEE\xE6\xED\xEE \xE2\xFB\xEF\xEE\xEB\xED\xE8\xF2\xFC \xEE\xEF\xE5\xF0\xE0\xF6\xE8\xFE "
    "\xEF\xF0\xE8 \xF0\xE0\xE1\xEE\xF2\xE0\xFE\xF9\xE5\xEC \xF3\xF1\xF2\xF0\xEE\xE9\xF1\xF2\xE2\xE5";
// "Ошибка": title of the trace window's failure box
inline constexpr char kErrorTitle[] = "\xCE\xF8\xE8\xE1\xEA\xE0";
// "Не удалось открыть файл\n%1": %1 is the trace file's path
inline constexpr char kCannotOpen[] =
    "\xCD\xE5 \xF3\xE4\xE0\xEB\xEE\xF1\xFC \xEE\xF2\xEA\xF0\xFB\xF2\xFC \xF4\xE0\xE9\xEB\n%1";
// "Трасса %1": the trace window's title, %1 the path
inline constexpr char kTraceTitle[] = "\xD2\xF0\xE0\xF1\xF1\xE0 %1";

} // namespace mttext
