# Precompiled headers. Most of a translation unit's compile time goes into
# parsing the Qt headers; each kind below parses a set of them once, in a
# target of its own (kestrova_pch_<kind>), and every target of that kind
# reuses the result.
#
# GCC takes a precompiled header only when the compile options and the
# macros defined on the command line are the ones it was made with, and each
# Qt module that a target links defines its QT_<MODULE>_LIB. So a kind is a
# set of Qt modules: a target may use a kind only when it gets exactly those
# modules through its dependencies. A mismatch fails the build (the header
# would otherwise be ignored in silence, and the build twice as slow).

set(KESTROVA_PCH_CORE_HEADERS
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QPointer>
  <QRegularExpression> <QString> <QStringList> <QTimer> <QVariant>
  <algorithm> <functional> <memory> <optional> <vector>)
set(KESTROVA_PCH_DATA_HEADERS ${KESTROVA_PCH_CORE_HEADERS}
  <QSqlDatabase> <QSqlError> <QSqlQuery> <QSqlRecord>)
set(KESTROVA_PCH_WIDGETS_HEADERS ${KESTROVA_PCH_DATA_HEADERS}
  <QAction> <QApplication> <QCheckBox> <QCloseEvent> <QComboBox> <QFrame> <QGridLayout> <QGroupBox>
  <QHBoxLayout> <QKeyEvent> <QLabel> <QLineEdit> <QMdiArea> <QMdiSubWindow> <QPlainTextEdit>
  <QPushButton> <QRadioButton> <QStatusBar> <QTabWidget> <QVBoxLayout>)
# Every test includes <QtTest>, which brings the whole of QtCore.
set(KESTROVA_PCH_TEST_HEADERS ${KESTROVA_PCH_WIDGETS_HEADERS} <QtTest> <QTemporaryDir> <thread> <atomic>)

# kind -> the Qt modules its targets get
set(KESTROVA_PCH_CORE_LIBS Qt6::Core Qt6::Gui Qt6::Multimedia Qt6::SerialPort)
set(KESTROVA_PCH_DATA_LIBS ${KESTROVA_PCH_CORE_LIBS} Qt6::Sql Qt6::Network)
set(KESTROVA_PCH_WIDGETS_LIBS ${KESTROVA_PCH_DATA_LIBS} Qt6::Widgets Qt6::PrintSupport)

function(kestrova_pch_donor donor headers)
  add_library(${donor} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
  set_target_properties(${donor} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${donor} PRIVATE ${ARGN})
  target_precompile_headers(${donor} PRIVATE ${headers})
endfunction()

foreach(kind CORE DATA WIDGETS)
  string(TOLOWER ${kind} name)
  kestrova_pch_donor(kestrova_pch_${name} "${KESTROVA_PCH_${kind}_HEADERS}" ${KESTROVA_PCH_${kind}_LIBS})
endforeach()

# kestrova_use_pch(<target> core|data|widgets)
function(kestrova_use_pch target kind)
  target_precompile_headers(${target} REUSE_FROM kestrova_pch_${kind})
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Werror=invalid-pch>)
endfunction()

# kestrova_use_test_pch(<target>): every test gets the same Qt modules
# through kestrova_testsupport, and the same test paths (tests/CMakeLists.txt),
# so all share one precompiled header.
function(kestrova_use_test_pch target)
  if(NOT TARGET kestrova_pch_tests)
    kestrova_pch_donor(kestrova_pch_tests "${KESTROVA_PCH_TEST_HEADERS}" kestrova_testsupport)
  endif()
  target_precompile_headers(${target} REUSE_FROM kestrova_pch_tests)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Werror=invalid-pch>)
endfunction()
