/*
 * Builds the column lists for the main window's six grids from small helpers that fill a
 * GridColumn. Col sets the field, title, width and visibility, and Check, Sum and ReadOnly each
 * add one flag on top of it. Each list function returns a fresh vector in display order, so
 * callers may change their copy freely.
 */
#include "gui/MainGridColumns.h"

namespace fssreg::gui {

namespace {

// A column is visible unless the caller passes false; every flag besides these four keeps
// GridColumn's default.
GridColumn Col(const char* field, const QString& title, int width, bool visible = true) {
  GridColumn c;
  c.field = field;
  c.title = title;
  c.width = width;
  c.visible = visible;
  return c;
}

// A check-box column, always visible because Col is called without the visible argument.
GridColumn Check(const char* field, const QString& title, int width) {
  GridColumn c = Col(field, title, width);
  c.checkBox = true;
  return c;
}

// A column whose values are summed in the footer; it may start hidden, as SUM_L does in
// SmoCaseColumns.
GridColumn Sum(const char* field, const QString& title, int width, bool visible = true) {
  GridColumn c = Col(field, title, width, visible);
  c.footerSum = true;
  return c;
}

// Takes the column by value and returns the copy with readOnly set, so it can wrap the result of
// any helper.
GridColumn ReadOnly(GridColumn c) {
  c.readOnly = true;
  return c;
}

}  // namespace

// Eight columns; SS and NAIM start hidden and the other six are shown.
std::vector<GridColumn> TfomsPersonColumns() {
  return {Col("SS", QStringLiteral("СНИЛС"), 100, false),
          Col("FAM", QStringLiteral("Фамилия"), 150),
          Col("IM", QStringLiteral("Имя"), 120),
          Col("OT", QStringLiteral("Отчество"), 140),
          Col("DR", QStringLiteral("Дата рождения"), 100),
          Col("NAIM", QStringLiteral("Тип травмы"), 120, false),
          Col("DATA_NS", QStringLiteral("Дата несчастного случая"), 160),
          Col("D_INS", QStringLiteral("Дата включения "), 110)};
}

// Twelve columns; only SNPOL starts hidden, SUM_L and SUM_S carry footer sums, and LPU_REMOVE is a
// check box.
std::vector<GridColumn> TfomsCaseColumns() {
  return {Col("SNPOL", QStringLiteral("Полис"), 120, false),
          Col("NAME_LPU", QStringLiteral("Лечебное учреждение"), 180),
          Col("NAIM", QStringLiteral("Вид мед.помощи"), 92),
          Col("DATA_NL", QStringLiteral("Период лечения|C"), 78),
          Col("DATA_OL", QStringLiteral("Период лечения|По"), 78),
          Col("KOD_D", QStringLiteral("Диагноз (МКБ-10)"), 70),
          Sum("SUM_L", QStringLiteral("Стоимость лечения|ТФОМС"), 86),
          Sum("SUM_S", QStringLiteral("Стоимость лечения|СМО"), 86),
          Col("N_ST", QStringLiteral("Счет|Номер"), 56),
          Col("D_ST", QStringLiteral("Счет|Дата"), 78),
          Col("NAME_SMO", QStringLiteral("Наименование СМО"), 130),
          Check("LPU_REMOVE", QStringLiteral("Отказ ЛПУ"), 52)};
}

// The TFOMS person fields without SS and NAIM, all visible.
std::vector<GridColumn> SmoPersonColumns() {
  return {Col("FAM", QStringLiteral("Фамилия"), 150),
          Col("IM", QStringLiteral("Имя"), 120),
          Col("OT", QStringLiteral("Отчество"), 140),
          Col("DR", QStringLiteral("Дата рождения"), 100),
          Col("DATA_NS", QStringLiteral("Дата несчастного случая"), 160),
          Col("D_INS", QStringLiteral("Дата включения"), 110)};
}

// The policy is split into series and number, NAME_LPU is read-only, SUM_L is summed but starts
// hidden, and two check boxes, OMS_UPLOAD2 and LPU_REMOVE, close the list.
std::vector<GridColumn> SmoCaseColumns() {
  return {Col("S_POL", QStringLiteral("Полис|Серия"), 60),
          Col("N_POL", QStringLiteral("Полис|Номер"), 110),
          ReadOnly(Col("NAME_LPU", QStringLiteral("Лечебное учреждение"), 180)),
          Col("NAIM", QStringLiteral("Вид мед.помощи"), 92),
          Col("DATA_NL", QStringLiteral("Период лечения|C"), 78),
          Col("DATA_OL", QStringLiteral("Период лечения|По"), 78),
          Col("KOD_D", QStringLiteral("Диагноз (МКБ-10)"), 70),
          Sum("SUM_L", QStringLiteral("Стоимость лечения|ТФОМС"), 92, false),
          Sum("SUM_S", QStringLiteral("Стоимость лечения|СМО"), 132),
          Col("N_ST", QStringLiteral("Счет|Номер"), 56),
          Col("D_ST", QStringLiteral("Счет|Дата"), 78),
          Check("OMS_UPLOAD2", QStringLiteral("Выгружено в ТФ ОМС"), 80),
          Check("LPU_REMOVE", QStringLiteral("Отказ ЛПУ"), 52)};
}

// Unlike the SMO detail list, no column here is read-only, and none has a footer sum.
std::vector<GridColumn> TfomsDetailColumns() {
  return {
      Col("LPU_NAME", QStringLiteral("ЛПУ"), 190),    Col("NAIM", QStringLiteral("Вид мед.пом."), 90),
      Col("STARTD", QStringLiteral("C"), 78),         Col("FINISH", QStringLiteral("ПО"), 78),
      Col("COST", QStringLiteral("Стоим.СМО"), 86),   Col("COST_TFOMS", QStringLiteral("Стоим.ТФОМС"), 86),
      Check("SELECTED", QStringLiteral("Отмеч."), 56)};
}

// Only the tick is the user's: the rest is what the treatment databases hold.
std::vector<GridColumn> SmoDetailColumns() {
  // Five read-only columns followed by SELECTED; there is no TFOMS cost column and no footer sum.
  return {ReadOnly(Col("LPU_NAME", QStringLiteral("Лечебное учреждение"), 190)),
          ReadOnly(Col("NAIM", QStringLiteral("Вид мед.помощи"), 92)),
          ReadOnly(Col("STARTD", QStringLiteral("C"), 78)),
          ReadOnly(Col("FINISH", QStringLiteral("По"), 78)),
          ReadOnly(Col("COST", QStringLiteral("Стоимость леч."), 96)),
          Check("SELECTED", QStringLiteral("Отметить"), 64)};
}

}  // namespace fssreg::gui
