brevora_bench(nodelist nodelist_ui)
