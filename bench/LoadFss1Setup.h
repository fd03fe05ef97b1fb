#pragma once
// The world of the FSS file #1 benchmarks: a program directory with fss.xtr,
// a register database template with the organisations and insurers, an
// insured-persons register of many persons, and FSS files whose cases are
// persons of that register.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/BenchTools.h"
#include "fixtures/FssXmlBuilder.h"
#include "fixtures/RegisterFixture.h"
#include "fixtures/TestProgramDir.h"
#include "fixtures/TestRegister.h"
#include "util/CodePage.h"

namespace fssreg::bench {

inline constexpr int kOrganisations = 40;

inline std::string BirthYmd(int i) {
  return std::to_string(1950 + i % 50) + (i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1) + "15";
}

class LoadFss1Setup {
 public:
  explicit LoadFss1Setup(int registerPersons) : registerPersons_(registerPersons) {
    namespace fs = std::filesystem;
    fs::copy_file(test::BinDir() / "fss.xtr", home.File("fss.xtr"));
    templateRegister_ = test::CreateTestRegister(home, "template.fdb");
    std::string sql;
    for (int i = 1; i <= kOrganisations; ++i)
      sql += "insert into lpu (lpu_id, name, fname, ogrn) values (" + std::to_string(i) + ", 'ГБУЗ ГКБ №" +
             std::to_string(i) + "', 'Городская клиническая больница №" + std::to_string(i) +
             "', '10277000000" + std::to_string(10 + i) + "')@";
    sql += "insert into smo (smo_id, name, ogrn) values ('2778', 'СМО-1', '1027800000001')@";
    sql += "insert into smo (smo_id, name, ogrn) values ('2779', 'СМО-2', '1027800000002')@";
    sql += "insert into smo (smo_id, name, ogrn) values ('2989', 'СМО-3', '1027800000003')@";
    test::RunSqlOn(templateRegister_, sql);
    // Without forced writes each commit costs the program's work rather than
    // the disk's flush.
    if (std::system(("gfix -write async '" + templateRegister_ + "'").c_str()) != 0)
      throw std::runtime_error("gfix could not switch forced writes off");
    WriteInsuredRegister();
  }

  // `count` cases (at most as many as the register has persons), each of
  // another person of the register, spread over it.
  std::vector<test::FssCase> Cases(int count) const {
    const int stride = registerPersons_ / count;
    std::vector<test::FssCase> cases;
    for (int c = 0; c < count; ++c) {
      const int person = c * stride + std::min(7, stride - 1);
      cases.push_back({UpperCase(test::DistinctFamilyName(person)), "ИВАН", "ПЕТРОВИЧ", BirthYmd(person),
                       "20130301", "20130305", "S72.0", "45 04", std::to_string(100000 + c), "20050607",
                       "ОВД района", "ГКБ №" + std::to_string(c % kOrganisations + 1)});
    }
    return cases;
  }

  // A fresh register database for one run, named in FSS.ini.
  std::string FreshRegister() {
    namespace fs = std::filesystem;
    const std::string path = home.File("run" + std::to_string(++runs_) + ".fdb");
    fs::copy_file(templateRegister_, path);
    std::ofstream(home.File("FSS.ini"))
        << "[Options]\r\nFSSDb=" << path << "\r\nRunMode=TFOMS\r\nPolis=" << polis.Path().string() << "\r\n";
    return path;
  }

  test::TempDir home;   // the program directory
  test::TempDir polis;  // the insured-persons register

 private:
  void WriteInsuredRegister() {
    test::RegisterFixture insured(polis.Path().string());
    insured.polis.reserve(registerPersons_);
    for (int i = 0; i < registerPersons_; ++i) {
      const std::string ymd = BirthYmd(i);
      const std::string dmy = ymd.substr(6, 2) + "." + ymd.substr(4, 2) + "." + ymd.substr(0, 4);
      insured.polis.push_back({test::DistinctFamilyName(i), "Иван", "Петрович", dmy,
                               "C" + std::to_string(i % 3), "С", "АБ", std::to_string(i)});
    }
    insured.contracts = {{"C0", "01"}, {"C1", "07"}, {"C2", "09"}};
    insured.Write();
  }

  int registerPersons_;
  std::string templateRegister_;
  int runs_ = 0;
};

}  // namespace fssreg::bench
