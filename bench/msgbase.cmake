brevora_bench(msgbase msgbase)
