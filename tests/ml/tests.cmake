# Model-conversion tests: Python scripts that check tools/ncnn2onnx.py and
# tools/fetch-models.sh, running converted networks through OpenCV dnn by way
# of a small helper program (Debian's Python has no OpenCV).
add_executable(ml_onnx_run ${CMAKE_SOURCE_DIR}/tests/ml/tools/onnx_run.cpp)
target_include_directories(ml_onnx_run SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
target_link_libraries(ml_onnx_run PRIVATE ${OpenCV_LIBS})
if(TARGET test_ml)
  add_dependencies(test_ml ml_onnx_run)
endif()

set(QUILLMO_ML_PY ${CMAKE_SOURCE_DIR}/tests/ml/test_ncnn2onnx.py)
foreach(mode tiny errors real fetch-checksum)
  add_test(NAME ml.ncnn2onnx.${mode}
           COMMAND /usr/bin/python3 ${QUILLMO_ML_PY} ${mode} --runner $<TARGET_FILE:ml_onnx_run>)
  set_tests_properties(ml.ncnn2onnx.${mode} PROPERTIES LABELS ml SKIP_RETURN_CODE 77 TIMEOUT 300)
endforeach()
