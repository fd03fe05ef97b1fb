/*
 * Edits the requisites in the RecSMO record of the data module: name, head and chief accountant.
 * This is allowed only outside TFOMS mode. Every given value is measured against its field width
 * before any is set, so one value that is too long changes nothing.
 */
#include "admin/Requisites.h"

#include "core/TDM.h"
#include "fb/DbError.h"
#include "util/CodePage.h"
#include "util/MessageFormat.h"

namespace fssreg {

namespace {

constexpr const char* kTfomsModeText = "Реквизиты СМО ведутся только в режиме СМО";
constexpr const char* kNoInsurerText = "Страховая компания с кодом \"%s\" не найдена в регистре";
constexpr const char* kTooLongText = "Поле \"%s\" вмещает не более %d символов: реквизиты не изменены";
constexpr const char* kSavedText = "Реквизиты СМО сохранены";

struct Requisite {
  const char* field;
  const char* title;
  // Refers into the input's optional; an empty one leaves that field as it is.
  const std::optional<std::string>& text;
};

}  // namespace

WorkflowResult RunRequisites(TDM& dm, const RequisitesInput& input) {
  if (dm.GetRunMode().IsTfoms()) return WorkflowResult::Refused(kTfomsModeText);
  dm.OpenRecSMO();
  if (dm.RecSMO.IsEmpty())
    return WorkflowResult::Refused(FormatMessage(kNoInsurerText, {SmoCodeFromTail(dm.GetRunMode())}));

  const Requisite requisites[] = {{"FNAME", "Наименование СМО", input.fname},
                                  {"HEAD", "Руководитель", input.head},
                                  {"BUH", "Главный бухгалтер", input.buh}};
  bool any = false;
  for (const Requisite& r : requisites) {
    if (!r.text) continue;
    any = true;
    const int width = dm.RecSMO.Field(dm.RecSMO.FieldIndex(r.field)).length;
    // Measured as the register receives it, in the Windows code page.
    if (width > 0 && Utf8ToCp1251(*r.text).size() > static_cast<size_t>(width))
      return WorkflowResult::Refused(FormatMessage(kTooLongText, {r.title, std::to_string(width)}));
  }
  WorkflowResult result;
  result.records = 1;
  // With no value given, nothing is posted and the result has no message.
  if (!any) return result;

  try {
    for (const Requisite& r : requisites)
      if (r.text) dm.RecSMO.SetField(r.field, *r.text);
    dm.RecSMO.Post();
  } catch (const fb::DbError& e) {
    // Discards the fields already set, so the record is not left half edited.
    dm.RecSMO.Cancel();
    return WorkflowResult::Failed(e.what());
  }
  result = WorkflowResult::Done(kSavedText);
  result.records = 1;
  return result;
}

}  // namespace fssreg
