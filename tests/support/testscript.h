#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <string>

// One of the project's scripts (scripts/NAME) run for a test, and the variables that its output
// assigns ("export NAME=VALUE" lines), set for the process until the object ends, when the
// previous values come back.
class TestScript {
 public:
  explicit TestScript(const QString& name);
  ~TestScript();
  TestScript(const TestScript&) = delete;
  TestScript& operator=(const TestScript&) = delete;

  // Runs the script with the arguments; its output. Throws std::runtime_error when it fails.
  QString Run(const QStringList& arguments) const;
  // Sets the variables that the output assigns (values are plain: paths and generated words).
  void Export(const QString& assignments);
  // Sets one variable the same way.
  void Set(const std::string& name, const QByteArray& value);

 private:
  QString path_;
  std::map<std::string, QByteArray> previous_;
};
