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

} // namespace mttext
