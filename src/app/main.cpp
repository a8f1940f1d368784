#include <memory>

#include "app/application.h"
#include "app/form1.h"

namespace {

// Creating the window is where a start-up failure arises; its address names the place.
[[gnu::noinline]] std::unique_ptr<TForm1> CreateForm1() { return std::make_unique<TForm1>(); }

}  // namespace

int main(int argc, char* argv[]) {
  TApplication application(argc, argv);
  std::unique_ptr<TForm1> form;
  try {
    form = CreateForm1();
  } catch (...) {
    return application.ReportStartupFailure(std::current_exception(),
                                            reinterpret_cast<const void*>(&CreateForm1));
  }
  form->setWindowIconText(application.Title());  // the task-bar entry shows the title
  form->show();
  form->activateWindow();  // where no window manager activates it
  return TApplication::exec();
}
